// The explanation popup's text: lines broken and cut to the popup's width.
#include "pad/help/ExplainPopup.h"

#include <gtest/gtest.h>

#include <string>

#include "pad/help/Explain.h"

namespace {

// Builds finished explanations by hand, so that the popup's line breaking is tested without an
// interpreter, and compares ExplainPopupText with the exact text expected for a width. The label
// column takes 12 characters of that width and the value gets the rest; continuation lines are
// indented by the same 12.
KExplanation Explanation(const std::string& tree, const std::string& result) {
    KExplanation e;
    e.line = "l";
    e.tree = tree;
    e.outcome = KExplanation::Result;
    e.text = result;
    return e;
}

TEST(ExplainPopup, ShortLinesStayAsTheyAre) {
    const KExplanation e = Explanation("div(8, mul(2, 2))", "2");
    EXPECT_EQ(ExplainPopupText(e, false, 80), ExplanationText(e, false));
    EXPECT_EQ(ExplainPopupText(e, true, 80), ExplanationText(e, true));
}

TEST(ExplainPopup, LongLinesBreakAtBlanksIntoTheValueColumn) {
    const KExplanation e = Explanation("add(mul(1, 2), mul(3, 4), mul(5, 6))", "44");
    // Width 30 leaves 18 for the value. "mul(3, 4), mul(5," takes 17, so "6))" moves down, and the
    // blank at the break is dropped.
    EXPECT_EQ(ExplainPopupText(e, false, 30),
              "line:       l\n"
              "tree:       add(mul(1, 2),\n"
              "            mul(3, 4), mul(5,\n"
              "            6))\n"
              "result:     44\n");
}

TEST(ExplainPopup, WordsLongerThanTheRoomAreCut) {
    const KExplanation e = Explanation("x", std::string(30, '7'));
    EXPECT_EQ(ExplainPopupText(e, false, 24),
              "line:       l\n"
              "tree:       x\n"
              "result:     777777777777\n"
              "            777777777777\n"
              "            777777\n");
}

// A million-character result gives a few lines, the last ending in an ellipsis.
TEST(ExplainPopup, HugeValuesAreCut) {
    const KExplanation e = Explanation("x", std::string(1 << 20, 'a'));
    const std::string text = ExplainPopupText(e, false, 40);
    // Width 40 leaves 28: 27 letters and the ellipsis, which is one character but three bytes.
    const std::string lastLine = "            " + std::string(27, 'a') + "\xe2\x80\xa6\n";
    EXPECT_LT(text.size(), 400u);
    EXPECT_EQ(text.substr(text.size() - lastLine.size()), lastLine);
}

// Characters are counted, not bytes, and never split.
TEST(ExplainPopup, MultiByteCharactersCountOnce) {
    std::string euros;
    for (int i = 0; i < 20; ++i)
        euros += "\xe2\x82\xac";
    // 20 characters in 60 bytes, with room for 12: the lines hold 12 and 8. Counting bytes would
    // break after four.
    const KExplanation e = Explanation("x", euros);
    std::string expected = "line:       l\ntree:       x\nresult:     ";
    for (int i = 0; i < 12; ++i)
        expected += "\xe2\x82\xac";
    expected += "\n            ";
    for (int i = 0; i < 8; ++i)
        expected += "\xe2\x82\xac";
    expected += '\n';
    EXPECT_EQ(ExplainPopupText(e, false, 24), expected);
    EXPECT_EQ(ExplainPopupText(e, false, 3), expected);  // narrower widths use the minimum
}

}  // namespace
