// The pad's marks of the lines Enter wrote: set by Enter, carried by the in-memory box as lines
// move, dropped when a line is edited, kept beside the text in the settings store; and the
// last result as Ctrl+R copies it.
#include "pad/state/LineMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/state/KMemoryWindowFrame.h"
#include "pad/state/PadState.h"
#include "vm/KInterpreter.h"

namespace {

// The kinds of the box's lines, one letter each: i input, r result, e error.
std::string Kinds(KTextBox& box) {
    std::string kinds;
    for (int i = 0; i < box.LineCount(); ++i) {
        const KLineKind kind = box.GetLineKind(i);
        kinds += kind == KLineKind::Result ? 'r' : kind == KLineKind::Error ? 'e' : 'i';
    }
    return kinds;
}

// Marks the box's lines from kinds, as Kinds writes them.
void Mark(KTextBox& box, const std::string& kinds) {
    for (size_t i = 0; i < kinds.size(); ++i)
        box.SetLineKind(static_cast<int>(i), kinds[i] == 'r'   ? KLineKind::Result
                                             : kinds[i] == 'e' ? KLineKind::Error
                                                               : KLineKind::Input);
}

class LineMarks : public ::testing::Test {
protected:
    LineMarks() : pad(box, interpreter) {
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
    }

    // Types each line at the end of the text and presses Enter.
    void Session(std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            box.SetSelection(-1, static_cast<int>(box.text.size()));
            box.ReplaceSelection(line);
            pad.OnEnter();
        }
    }

    KMemoryTextBox box;
    KInterpreter interpreter;
    KPad pad;
};

TEST_F(LineMarks, EnterMarksWhatItWrites) {
    Session({"2*3", "foo", "x = 1", "", "'a' + 'b'"});
    EXPECT_EQ(box.text,
              "2*3\r\n6\r\nfoo\r\nUnknown variable foo.1 vars:(#=6.000000)  at Op 0/1\r\n"
              "x = 1\r\n\r\n'a' + 'b'\r\nab\r\n");
    EXPECT_EQ(Kinds(box), "irieiiiri");
}

TEST_F(LineMarks, EnterInsideTheTextMarksTheLineItWrote) {
    box.SetText("1+1\r\n5*5\r\n9");
    Mark(box, "iri");  // "5*5" is no result: the mark holds "5*5" as it reads
    box.SetSelection(8, 8);
    pad.OnEnter();
    EXPECT_EQ(box.text, "1+1\r\n5*5\r\n25\r\n\r\n9");
    EXPECT_EQ(Kinds(box), "irrii");
}

// Edits around marked lines, on the text "a", "6" (a result), "b", "E" (an error), "c".
TEST_F(LineMarks, MarksMoveWithTheirLinesAndEditsDropThem) {
    struct Case {
        const char* name;
        int start, end;           // the selection replaced, as byte positions
        const char* replacement;  // CR LF breaks lines
        const char* kinds;
    } cases[] = {
        {"untouched", 0, 0, "", "irieii"},
        {"line inserted above", 0, 0, "x\r\n", "iirieii"},
        {"two lines inserted above", 0, 0, "x\r\ny\r\n", "iiirieii"},
        {"line removed above", 0, 3, "", "rieii"},
        {"result edited", 4, 4, "0", "iiieii"},
        {"result deleted", 3, 6, "", "iieii"},
        {"result line broken at its end", 4, 4, "\r\n", "iriieii"},
        {"result line broken at its start", 3, 3, "\r\n", "iirieii"},
        {"line below the result joined to it", 4, 6, "", "iieii"},
        {"line above joined to the result", 1, 3, "", "iieii"},
        {"error replaced", 9, 10, "Z", "iriiii"},
    };
    for (const Case& c : cases) {
        box.SetText("a\r\n6\r\nb\r\nE\r\nc\r\n");
        Mark(box, "irieii");
        box.SetSelection(c.start, c.end);
        box.ReplaceSelection(c.replacement);
        EXPECT_EQ(Kinds(box), c.kinds) << c.name << ": " << box.text;
    }
}

TEST_F(LineMarks, AnEditedLineThatReadsAsBeforeIsMarkedAgain) {
    box.SetText("2*3\r\n6");
    Mark(box, "ir");
    box.SetSelection(6, 6);
    box.ReplaceSelection("0");
    EXPECT_EQ(Kinds(box), "ii");
    box.SetSelection(6, 7);
    box.ReplaceSelection("");  // undone by hand
    EXPECT_EQ(Kinds(box), "ir");
}

TEST_F(LineMarks, SettingTheTextOrMarkingInputDropsMarks) {
    box.SetText("1\r\n2");
    Mark(box, "rr");
    box.SetLineKind(0, KLineKind::Input);
    box.SetLineKind(7, KLineKind::Result);  // no such line
    box.SetLineKind(-1, KLineKind::Result);
    EXPECT_EQ(Kinds(box), "ir");
    box.SetText("1\r\n2");
    EXPECT_EQ(Kinds(box), "ii");
}

TEST_F(LineMarks, SavedBesideTheTextAndRestored) {
    Session({"2*3", "foo", "1+1"});
    KConfig config;
    KMemoryWindowFrame window;
    SavePadState(box, window, config);
    EXPECT_STREQ(config.GetString("Text/ResultLines", "<missing>", -1).CStr(), "1 5");
    EXPECT_STREQ(config.GetString("Text/ErrorLines", "<missing>", -1).CStr(), "3");

    KMemoryTextBox restored;
    RestorePadState(restored, window, config);
    EXPECT_EQ(restored.text, box.text);
    EXPECT_EQ(Kinds(restored), "irieiri");

    // A pad without marks leaves no keys behind.
    restored.SetText("plain");
    SavePadState(restored, window, config);
    EXPECT_STREQ(config.GetString("Text/ResultLines", "<missing>", -1).CStr(), "<missing>");
    EXPECT_STREQ(config.GetString("Text/ErrorLines", "<missing>", -1).CStr(), "<missing>");
}

TEST_F(LineMarks, StoredListsAreReadWithCare) {
    struct Case {
        const char* name;
        const char* results;  // nullptr: no key, as in a file of an older pad
        const char* errors;
        const char* kinds;
    } cases[] = {
        {"an older file", nullptr, nullptr, "iiii"},
        {"both lists", "0 2", "3", "rire"},
        {"blanks around", "  1   2 ", nullptr, "irri"},
        {"lines past the text", "1 4 99", nullptr, "irii"},
        {"entries that are no index", "x 1 -2 2a 3.0 +3", nullptr, "irii"},
        {"too large for an int", "99999999999999999999 2", nullptr, "iiri"},
        {"empty", "", "", "iiii"},
        {"a line in both: the error wins", "1", "1", "ieii"},
    };
    for (const Case& c : cases) {
        KConfig config;
        config.SetInt("Text/Lines", 4, -1);
        for (int i = 0; i < 4; ++i)
            config.SetString(KString::Format("Text/Line_%d", i), KString("x"), -1);
        if (c.results) config.SetString("Text/ResultLines", c.results, -1);
        if (c.errors) config.SetString("Text/ErrorLines", c.errors, -1);
        KMemoryTextBox restored;
        KMemoryWindowFrame window;
        RestorePadState(restored, window, config);
        EXPECT_EQ(restored.text, "x\r\nx\r\nx\r\nx") << c.name;
        EXPECT_EQ(Kinds(restored), c.kinds) << c.name;
    }
}

TEST(LineList, FormatsAndParses) {
    EXPECT_EQ(FormatLineList({}), "");
    EXPECT_EQ(FormatLineList({0, 7, 1234567}), "0 7 1234567");
    EXPECT_EQ(ParseLineList("0 7 1234567"), (std::vector<int>{0, 7, 1234567}));
    EXPECT_EQ(ParseLineList("2147483647 2147483648"), (std::vector<int>{2147483647}));
    EXPECT_EQ(ParseLineList(nullptr), std::vector<int>{});
}

TEST_F(LineMarks, LastResultTextIsWhatEnterWrote) {
    KString text("untouched");
    EXPECT_FALSE(pad.LastResultText(text));  // before the first evaluation
    EXPECT_STREQ(text.CStr(), "untouched");
    struct Case {
        const char* line;
        const char* copied;
    } cases[] = {
        {"7*6", "42"},
        {"1/3", "0.333333"},
        {"1000000", "1e+06"},
        {"'ab' + 'cd'", "abcd"},
        {"int2hex(255)", "\"0xff\""},
        {"x = 2", "0"},
        {"foo", "Unknown variable foo.2 vars:(#=0.000000) (x=2.000000)  at Op 0/1"},
    };
    for (const Case& c : cases) {
        Session({c.line});
        ASSERT_TRUE(pad.LastResultText(text)) << c.line;
        EXPECT_STREQ(text.CStr(), c.copied) << c.line;
    }
}

}  // namespace
