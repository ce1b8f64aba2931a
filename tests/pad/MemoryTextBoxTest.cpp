// The in-memory text box behaves like the desktop editor for the pad's operations.
#include "pad/KMemoryTextBox.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(MemoryTextBox, LinesAndPositions) {
    KMemoryTextBox box;
    box.SetText("ab\r\n\r\ncd");
    EXPECT_EQ(box.LineCount(), 3);
    struct Case {
        int pos, line;
    } cases[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {6, 2}, {8, 2}, {100, 2}, {-1, -1}};
    for (auto c : cases)
        EXPECT_EQ(box.LineFromChar(c.pos), c.line) << c.pos;

    char buffer[8];
    EXPECT_EQ(box.GetLine(0, buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(box.GetLine(1, buffer, 8), 0);
    EXPECT_EQ(box.GetLine(2, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_EQ(box.GetLine(3, buffer, 8), 0);

    box.SetText("");
    EXPECT_EQ(box.LineCount(), 1);
    EXPECT_EQ(box.LineFromChar(0), 0);
}

TEST(MemoryTextBox, SelectionAndReplacement) {
    KMemoryTextBox box;
    box.SetText("hello world");
    box.SetSelection(6, 11);
    box.ReplaceSelection("pad");
    EXPECT_EQ(box.text, "hello pad");
    int start, end;
    box.GetSelection(start, end);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, 9);

    box.SetSelection(-1, 5);  // no selection: the caret alone
    box.GetSelection(start, end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 5);
    box.SetSelection(50, 2);
    box.GetSelection(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 9);
}

// Which lines an edit may have changed: from the line of the selection's start, up to all but
// the lines after the one holding its end. A selection that splits a line break counts that
// break before it, as LineFromChar does.
TEST(MemoryTextBox, EditedLines) {
    struct Case {
        const char* text;
        int start, end;
        const char* replacement;
        int first, tail;
    } cases[] = {
        {"a\r\nb\r\nc", 3, 4, "x", 1, 1},      // within the middle line
        {"a\r\nb\r\nc", 8, 8, "\r\nd", 2, 0},  // typing at the end
        {"a\r\nb\r\nc", 0, 8, "", 0, 0},       // everything
        {"a\r\nb\r\nc", 1, 3, "", 0, 1},       // joining the first two lines
        {"a\r\nb\r\nc", 2, 2, "x", 0, 2},      // between CR and LF: still the first line
        {"a\r\nb\r\nc", 2, 5, "", 0, 1},       // from inside one break into the next
    };
    for (const Case& c : cases) {
        KMemoryTextBox box;
        box.SetText(c.text);
        box.TakeEditedLines();
        box.SetSelection(c.start, c.end);
        box.ReplaceSelection(c.replacement);
        const KEditedLines edited = box.TakeEditedLines();
        EXPECT_EQ(edited.first, c.first) << c.start << "-" << c.end;
        EXPECT_EQ(edited.tail, c.tail) << c.start << "-" << c.end;
        EXPECT_EQ(box.TakeEditedLines().first, INT_MAX) << "taken";
    }
}

}  // namespace
