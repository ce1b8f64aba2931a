// The pad as a living document: notes (Ctrl+Enter), sum() and avg() over the block above, and
// Recalculate, on the in-memory text box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/ResultBlock.h"
#include "vm/KInterpreter.h"
#include "vm/KNumber.h"
#include "vm/KPrecise.h"

namespace {

// A precise number as Enter writes it.
std::string Written(KDecimal x) {
    char text[kPreciseTextMax];
    return std::string(text, static_cast<size_t>(WritePreciseText(x, text)));
}

// A pad's lines in a test: "R:" starts a result line, "E:" an error line, "N:" a note; any
// other line is input.
using Lines = std::vector<std::string>;

class LivingPad : public ::testing::Test {
protected:
    LivingPad() : pad(box, interpreter) {
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
    }

    // Puts lines into the box with their marks, the caret at the end of line `caret` (-1: at
    // the end of the text).
    void Load(const Lines& lines, int caret = -1) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += "\r\n";
            text += Body(lines[i]);
        }
        box.SetText(text.c_str());
        for (size_t i = 0; i < lines.size(); ++i)
            box.SetLineKind(static_cast<int>(i), KindOf(lines[i]));
        int at = static_cast<int>(text.size());
        if (caret >= 0) {
            at = 0;
            for (int i = 0; i <= caret; ++i)
                at += static_cast<int>(Body(lines[static_cast<size_t>(i)]).size()) + (i ? 2 : 0);
        }
        box.SetSelection(at, at);
    }

    // The box's lines in the notation above.
    Lines Read() {
        Lines lines;
        const int count = box.LineCount();
        for (int i = 0; i < count; ++i) {
            char buffer[512];
            std::string line(buffer, static_cast<size_t>(box.GetLine(i, buffer, sizeof buffer)));
            switch (box.GetLineKind(i)) {
                case KLineKind::Result:
                    line = "R:" + line;
                    break;
                case KLineKind::Error:
                    line = "E:" + line;
                    break;
                case KLineKind::Note:
                    line = "N:" + line;
                    break;
                case KLineKind::Input:
                    break;
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Types each line at the end of the text and presses Enter, as a user on an empty pad.
    void TypeWithEnter(const Lines& lines) {
        for (const std::string& line : lines) {
            box.text += line;
            const int end = static_cast<int>(box.text.size());
            box.SetSelection(end, end);
            pad.OnEnter();
        }
    }

    static std::string Body(const std::string& line) {
        return KindOf(line) == KLineKind::Input ? line : line.substr(2);
    }
    static KLineKind KindOf(const std::string& line) {
        if (line.rfind("R:", 0) == 0) return KLineKind::Result;
        if (line.rfind("E:", 0) == 0) return KLineKind::Error;
        if (line.rfind("N:", 0) == 0) return KLineKind::Note;
        return KLineKind::Input;
    }

    KMemoryTextBox box;
    KInterpreter interpreter;
    KPad pad;
};

TEST_F(LivingPad, SumAndAvgAddTheResultsOfTheBlockAbove) {
    struct Case {
        Lines typed;         // each typed and entered on an empty pad
        const char* result;  // what Enter writes under the last
    } cases[] = {
        {{"10", "20.5", "sum()"}, "30.5"},
        {{"4", "6", "avg()"}, "5"},
        {{"sum()"}, "0"},
        {{"avg()"}, "0"},
        {{"x = 3"}, ""},  // (a line that gives nothing; the next row builds on none of it)
        {{"100", "", "1", "2", "sum()"}, "3"},           // a blank line ends the block
        {{"'abc'", "'12'", "foo", "5", "sum()"}, "17"},  // '12' is written as a number
        {{"'7 apples'", "1", "sum()"}, "1"},             // a string result is skipped
        {{"foo", "avg()"}, "0"},                         // so is an error line
        {{"1", "2", "sum()", "sum()"}, "6"},             // a total above counts too
        {{"1000000", "2000000", "sum()"}, "3e+06"},      // numbers as "%g" writes them
        {{"0.5", "0-2", "avg()"}, "-0.75"},
        {{"1/0", "1", "sum()"}, "inf"},
        {{"1/0", "-1/0", "sum()"}, "-nan"},
        {{"2", "sum() * 10"}, "20"},  // a value like any other
    };
    for (const Case& c : cases) {
        interpreter.variables.Clear();
        box.SetText("");
        TypeWithEnter(c.typed);
        const Lines lines = Read();
        ASSERT_GE(lines.size(), 2u);
        std::string last = lines[lines.size() - 2];
        if (last.rfind("R:", 0) == 0)
            last = last.substr(2);
        else
            last = "";
        EXPECT_EQ(last, c.result) << c.typed.back() << " after " << c.typed.size() << " lines";
    }
}

// sum() and avg() add the numbers exactly and round once: rows where adding in single precision
// step by step would lose what the exact sum keeps.
TEST_F(LivingPad, SumAndAvgAddExactly) {
    struct Case {
        Lines typed;
        const char* result;
    } cases[] = {
        {{"100000000", "1", "-100000000", "sum()"}, "1"},       // step by step: 0
        {{"100000000", "3", "-100000000", "avg()"}, "1"},       // step by step: 0
        {{"100000000", "4", "4", "-100000000", "sum()"}, "8"},  // step by step: 0
        {{"3" + std::string(38, '0'), "3" + std::string(38, '0'), "0-3" + std::string(38, '0'),
          "sum()"},
         "3e+38"},  // step by step: inf
    };
    for (const Case& c : cases) {
        interpreter.variables.Clear();
        box.SetText("");
        TypeWithEnter(c.typed);
        const Lines lines = Read();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], std::string("R:") + c.result) << c.typed.back();
    }
}

// The total of a block kept as lines go by (Recalculate, lintrel-eval) takes in each result once
// and is the total of the block that stands at the time: after more results, after a blank
// line, and in the other numbers.
TEST_F(LivingPad, TrackedTotalsFollowTheBlock) {
    KBlockTracker block;
    struct Step {
        const char* line;  // "R:" a result, "" a blank line, else a typed line
        double sum;
        int count;
    } steps[] = {
        {"R:1", 1, 1},    {"R:2.5", 3.5, 2}, {"x", 3.5, 2}, {"R:'ab'", 3.5, 2},
        {"R:-0.5", 3, 3}, {"", 0, 0},        {"R:7", 7, 1}, {"R:1e3", 1007, 2},
    };
    for (const Step& s : steps) {
        const std::string line(s.line);
        block.Line(Body(line), KindOf(line));
        const KResultTotal& total = block.Total(false);
        EXPECT_EQ(total.sum, s.sum) << s.line;
        EXPECT_EQ(total.count, s.count) << s.line;
    }
    EXPECT_EQ(Written(block.Total(true).decimal), "1007");
    block.Line("0.1", KLineKind::Result);
    EXPECT_EQ(Written(block.Total(true).decimal), "1007.1");
    EXPECT_EQ(block.Total(false).sum, 1007.1);
}

// A million results of i % 1000 sum to 499,500,000 (4.995e+08); added step by step in single
// precision they came to 4.99015e+08.
TEST_F(LivingPad, AMillionResultsSumExactly) {
    KBlockTracker block;
    for (int i = 0; i < 1000000; ++i)
        block.Line(std::to_string(i % 1000), KLineKind::Result);
    pad.UseBlock(&block);
    TypeWithEnter({"sum()", "avg()"});
    EXPECT_EQ(Read()[1], "R:4.995e+08");
    EXPECT_EQ(Read()[3], "R:499.5");
}

TEST_F(LivingPad, ALineEndedWithCtrlEnterIsANote) {
    struct Case {
        Lines before;
        int caret;  // the line at whose end Ctrl+Enter is pressed
        Lines after;
    } cases[] = {
        {{"rent for May"}, 0, {"N:rent for May", ""}},
        {{"   "}, 0, {"   ", ""}},                // a blank line is no note
        {{"2*3", "R:6"}, 1, {"2*3", "R:6", ""}},  // nor is a line Enter wrote
        {{"N:first", "second"}, 1, {"N:first", "N:second", ""}},
    };
    for (const Case& c : cases) {
        Load(c.before, c.caret);
        pad.OnLineBreak();
        EXPECT_EQ(Read(), c.after) << c.before[static_cast<size_t>(c.caret)];
    }
    // Broken in the middle, the part before the caret is the note.
    Load({"total 12"});
    box.SetSelection(5, 5);
    pad.OnLineBreak();
    EXPECT_EQ(Read(), (Lines{"N:total", " 12"}));
}

TEST_F(LivingPad, RecalculateBringsEveryOutcomeUpToDate) {
    struct Case {
        const char* what;
        Lines before;
        Lines after;
    } cases[] = {
        {"an assignment above was edited",
         {"a = 5", "a * 3", "R:6", ""},
         {"a = 5", "a * 3", "R:15", ""}},
        {"a result was deleted",
         {"2*3", "", "1+1", "R:2", ""},
         {"2*3", "R:6", "", "1+1", "R:2", ""}},
        {"an error is stale",
         {"y = 4", "y + 1", "E:Unknown variable y.0 vars:  at Op 0/3", ""},
         {"y = 4", "y + 1", "R:5", ""}},
        {"a line now gives an error",
         {"z * 2", "R:8", ""},
         {"z * 2", "E:Unknown variable z.0 vars: at Op 1/3", ""}},
        {"a line now gives nothing", {"x = 5", "R:5", "x", "R:3", ""}, {"x = 5", "x", "R:5", ""}},
        {"notes and blank lines are left alone",
         {"N:rent and food", "950", "R:900", "", "  ", "N:1+1", ""},
         {"N:rent and food", "950", "R:950", "", "  ", "N:1+1", ""}},
        {"a sum whose block changed",
         {"10", "R:10", "25", "R:20", "sum()", "R:30", "", "1", "R:1", "sum()", "R:1", ""},
         {"10", "R:10", "25", "R:25", "sum()", "R:35", "", "1", "R:1", "sum()", "R:1", ""}},
        {"results above every typed line go",
         {"R:5", "E:oops", "1+1", "R:2", ""},
         {"1+1", "R:2", ""}},
        {"the last line, typed, gets its result as Enter writes it", {"1+2"}, {"1+2", "R:3", ""}},
        {"results at the very end", {"1+2", "R:4"}, {"1+2", "R:3", ""}},
        {"the last results go", {"x = 1", "R:1", "E:no"}, {"x = 1"}},
        {"only results", {"R:1", "R:2"}, {""}},
        {"a pasted column gets its results",
         {"1", "2", "3", ""},
         {"1", "R:1", "2", "R:2", "3", "R:3", ""}},
        {"up to date already", {"1+1", "R:2", ""}, {"1+1", "R:2", ""}},
        {"a typed line that reads like a result is evaluated",
         {"7", "7", ""},
         {"7", "R:7", "7", "R:7", ""}},
    };
    for (const Case& c : cases) {
        Load(c.before);
        pad.Recalculate();
        EXPECT_EQ(Read(), c.after) << c.what;
    }
}

TEST_F(LivingPad, RecalculateStartsWithoutVariables) {
    interpreter.SetNumberVar("old", 7);
    Load({"old", "R:7", ""});
    pad.Recalculate();
    EXPECT_EQ(Read(), (Lines{"old", "E:Unknown variable old.0 vars: at Op 0/1", ""}));
    // Afterwards the pad holds what the lines made: "#" and their variables, nothing else.
    Load({"v = 2", "v * 4", ""});
    pad.Recalculate();
    EXPECT_EQ(interpreter.variables.count, 2);
    EXPECT_EQ(interpreter.FindVar("old"), -1);
    const int hash = interpreter.FindVar("#");
    ASSERT_GE(hash, 0);
    EXPECT_EQ(interpreter.variables[hash].value.number, 8);
}

// The text Recalculate makes from typed lines alone is what typing them with Enter makes.
TEST_F(LivingPad, RecalculateWritesWhatEnterWrites) {
    const Lines programs[] = {
        {"a = 2", "a * 3", "a = 5", "a * 3"},
        {"1", "2", "sum()", "", "'x'", "foo", "# + 1"},
        {"x = 1", "x + 'a'", "'a' + x", "avg()", "1/0"},
        {"/* comment */", "2^10", "sqrt(-1)", ""},
    };
    for (const Lines& typed : programs) {
        box.SetText("");
        interpreter.variables.Clear();
        TypeWithEnter(typed);
        const Lines entered = Read();
        Lines bare = typed;
        bare.push_back("");
        Load(bare);
        pad.Recalculate();
        EXPECT_EQ(Read(), entered) << typed.front();
    }
}

TEST_F(LivingPad, RecalculateKeepsTheCaretOnItsTypedLine) {
    struct Case {
        Lines before;
        int caretLine;
        int caretColumn;
        int expected;  // the caret's byte in the text after
    } cases[] = {
        // On "b = 1" (line 3), column 2: the line moves down one.
        {{"a = 2", "a", "b = 1", "b", ""}, 2, 2, 5 + 2 + 1 + 2 + 1 + 2 + 2},
        // On a result line rewritten: to the end of the typed line above.
        {{"1+1", "R:7", "x", ""}, 1, 1, 3},
        // On a result line that stays: where it was.
        {{"1+1", "R:2", "x", ""}, 1, 1, 6},
        // On a result line above every typed line: the start.
        {{"R:9", "5", ""}, 0, 1, 0},
        // On the empty last line, under results that change: it stays there.
        {{"2 * 2", "E:Unknown variable x.0 vars: at Op 0/3", "7 * 6", "R:42", ""}, 4, 0, 21},
    };
    for (const Case& c : cases) {
        Load(c.before, c.caretLine);
        int start = 0, end = 0;
        box.GetSelection(start, end);
        const int lineStart =
            end - static_cast<int>(Body(c.before[static_cast<size_t>(c.caretLine)]).size());
        box.SetSelection(lineStart + c.caretColumn, lineStart + c.caretColumn);
        pad.Recalculate();
        box.GetSelection(start, end);
        EXPECT_EQ(end, c.expected) << c.before[static_cast<size_t>(c.caretLine)];
        EXPECT_EQ(start, end);
    }
}

// Results around a typed line with a NUL byte are rewritten; the line itself is left as it is
// (a box takes text up to its first NUL), and gets the message Enter writes for it.
TEST_F(LivingPad, RecalculateKeepsALineWithANulByte) {
    const std::string nul("3\0junk", 6);
    box.text = "1\r\n5\r\n" + nul + "\r\n7\r\n2\r\n9\r\n";
    for (int line : {1, 3, 5})
        box.SetLineKind(line, KLineKind::Result);
    pad.Recalculate();
    EXPECT_EQ(box.text, "1\r\n1\r\n" + nul + "\r\nNUL byte in line\r\n2\r\n2\r\n");
    EXPECT_EQ(box.GetLineKind(3), KLineKind::Error);
    EXPECT_EQ(box.GetLineKind(2), KLineKind::Input);
}

}  // namespace
