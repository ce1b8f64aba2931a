// The in-memory text box behaves like the desktop editor for the pad's operations.
#include "pad/KMemoryTextBox.h"

#include <gtest/gtest.h>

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

}  // namespace
