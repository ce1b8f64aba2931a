// Explaining a line: how it is read and what Enter would write, with nothing changed for real.
#include "pad/help/Explain.h"

#include <gtest/gtest.h>

#include <string>

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "tests/vm/LineResult.h"
#include "vm/KInterpreter.h"

namespace {

class Explain : public ::testing::Test {
protected:
    Explain() {
        pad.RegisterBuiltins();
        RegisterPadFunctions(pad);
    }

    // "tree => outcome", the outcome as "result", "error: message" or "nothing".
    std::string Row(const char* line) {
        const KExplanation e = ExplainLine(pad, line);
        std::string outcome = e.text;
        if (e.outcome == KExplanation::Message) outcome = "error: " + e.text;
        if (e.outcome == KExplanation::Nothing) outcome = "nothing";
        return e.tree + " => " + outcome;
    }

    KInterpreter pad;
};

TEST_F(Explain, TreesAndOutcomes) {
    struct Case {
        const char* line;
        const char* own;    // tree => outcome as the language reads it
        const char* usual;  // ... and under usual precedence
    } cases[] = {
        {"8/2*2", "div(8, mul(2, 2)) => 2", "mul(div(8, 2), 2) => 8"},
        {"1-2+3", "sub(1, add(2, 3)) => -4", "add(sub(1, 2), 3) => 2"},
        {"1 < 2 && 5 < 4", "less(less(1, logand(2, 5)), 4) => 1",
         "logand(less(1, 2), less(5, 4)) => 0"},
        {"1e-3", "sub(1e, 3) => -2", "1e-3 => 0.001"},
        {"2^3^2", "pow(pow(2, 3), 2) => 64", "pow(2, pow(3, 2)) => 512"},
        {"max(1, -2)", "max(sub(1, 2)) => error: Too few arguments for max at Op 3/4",
         "max(1, neg(2)) => 1"},
        {"a = b = 3", "assign(assign(a, b), 3) => nothing",
         "assign(a, assign(b, 3)) => error: Too few arguments for assign at Op 4/5"},
        {"X = 1", "assign(X, 1) => nothing", "assign(X, 1) => nothing"},
        {"1+2", "add(1, 2) => 3", "add(1, 2) => 3"},
        {"  'ab' * 2  ", "mul('ab', 2) => abab", "mul('ab', 2) => abab"},
        {"int2hex(255)", "int2hex(255) => \"0xff\"", "int2hex(255) => \"0xff\""},
        {"help()", "help() => Blahfasel", "help() => Blahfasel"},
        {"''", "'' => ", "'' => "},  // an empty string is a result: Enter writes an empty line
        {"", " => nothing", " => nothing"},
        {"nope", "nope => error: Unknown variable nope.0 vars: at Op 0/1",
         "nope => error: Unknown variable nope.0 vars: at Op 0/1"},
    };
    for (auto c : cases) {
        pad.usualPrecedence = false;
        EXPECT_EQ(Row(c.line), c.own) << c.line;
        pad.usualPrecedence = true;
        EXPECT_EQ(Row(c.line), c.usual) << c.line;
    }
}

// The tree is a line of the language itself: evaluated, it gives what the line gives, strings
// with quotes in them included (each written in the quotes that can hold it).
TEST_F(Explain, TreesReadBackAsTheLine) {
    struct Case {
        const char* line;
        const char* tree;
    } cases[] = {
        {"\"it's\" + 'x'", "add(\"it's\", 'x')"},
        {"'say \"hi\"'", "'say \"hi\"'"},
        {"'it\\'s'", "'it\\'s'"},
        {"\"a\\\"b\" + \"'\"", "add('a\\\"b', \"'\")"},
        {"contains('ab' * 3, 'ba')", "contains(mul('ab', 3), 'ba')"},
        {"8/2*2", "div(8, mul(2, 2))"},
    };
    for (const Case& c : cases) {
        const KExplanation line = ExplainLine(pad, c.line);
        EXPECT_EQ(line.tree, c.tree) << c.line;
        const KExplanation tree = ExplainLine(pad, line.tree.c_str());
        EXPECT_EQ(tree.text, line.text) << c.line;
        EXPECT_EQ(tree.outcome, line.outcome) << c.line;
        EXPECT_EQ(tree.tree, line.tree) << c.line;
    }
}

// Assignments and "#" act on a copy: the pad's variables stay as they were, while the
// explanation sees them as they are.
TEST_F(Explain, ChangesNothingForReal) {
    ASSERT_TRUE(pad.CompileAndRun("x = 5"));
    for (const char* line : {"x = 7", "x += 1", "y = 2", "x * 2", "undefined", "s = 'a' * 3"})
        ExplainLine(pad, line);
    ASSERT_EQ(pad.variables.count, 1);
    EXPECT_EQ(LineResult(pad, "x"), "5");
    EXPECT_EQ(Row("x * 2"), "mul(x, 2) => 10");
    EXPECT_EQ(Row("x += 1"), "assignadd(x, 1) => nothing");
    const int functions = pad.functions.count;
    ExplainLine(pad, "sin(1)");
    EXPECT_EQ(pad.functions.count, functions);
}

// The explanation reads the pad's variables only as the line names them; what it gives is what
// the line gives on a whole copy of the pad's interpreter, the list of every variable in the
// message of an unknown one included (in the pad's order, with the values the line gave).
TEST_F(Explain, SeesThePadsVariablesAsACopyWould) {
    for (const char* line : {"b = 2", "x = 5", "s = 'ab'", "7"})
        ASSERT_TRUE(pad.CompileAndRun(line)) << line;
    pad.SetNumberVar("#", 7);
    pad.variables[pad.variables.Add()].name = "u";  // made, never set
    // What Enter writes for the line on a whole copy of the pad.
    auto onCopy = [this](const char* line) {
        KInterpreter copy;
        copy.RegisterBuiltins();
        RegisterPadFunctions(copy);
        for (const KVariable& v : pad.variables)
            copy.variables[copy.variables.Add()] = v;
        KMemoryTextBox box;
        KPad enter(box, copy);
        box.SetText(line);
        const int end = static_cast<int>(box.text.size());
        box.SetSelection(end, end);
        enter.OnEnter();
        return box.text.substr(static_cast<size_t>(end) + 2);
    };
    for (const char* line : {"x * 2", "s + x", "nope", "nope + (x = 9)", "nope + (y = 1)",
                             "nope + ((y = 1) + (b = 4))", "x += 1", "q += 1", "# * u", "u"}) {
        const KExplanation e = ExplainLine(pad, line);
        EXPECT_EQ(e.outcome == KExplanation::Nothing ? "" : e.text + "\r\n", onCopy(line)) << line;
    }
    EXPECT_EQ(pad.variables.count, 5);
    EXPECT_EQ(LineResult(pad, "x"), "5");
}

// The line is read as Enter reads it: whole, however long.
TEST_F(Explain, LongLinesAreReadWhole) {
    std::string line(4095, ' ');
    line += "1+2";
    const KExplanation e = ExplainLine(pad, line.c_str());
    EXPECT_EQ(e.line, "1+2");
    EXPECT_EQ(e.text, "3");
}

// A line longer than the caller takes is not read; one that Enter does not read (longer than
// the interpreter's limit, or holding a NUL byte) has no trees, only the message Enter writes.
TEST_F(Explain, LinesNotRead) {
    KExplanation e = ExplainLine(pad, "  1+2+3+4  ", nullptr, 7);
    EXPECT_EQ(e.outcome, KExplanation::Result);
    EXPECT_EQ(e.text, "10");
    e = ExplainLine(pad, "1+2+3+45", nullptr, 7);
    EXPECT_EQ(e.outcome, KExplanation::TooLong);
    EXPECT_EQ(ExplanationText(e, true),
              "line:       1+2+3+4\xe2\x80\xa6\n"
              "too long:   the line has more than 7 bytes; Enter evaluates it\n");
    // Cut before a character, not inside it: the UTF-8 of \u00e9 is two bytes.
    e = ExplainLine(pad, "'abc\xc3\xa9xyz'", nullptr, 5);
    EXPECT_EQ(e.line, "'abc\xe2\x80\xa6");

    pad.lineLimit = 7;
    e = ExplainLine(pad, "1+2+3+45");
    EXPECT_EQ(e.tree, "");
    EXPECT_EQ(e.program, "");
    EXPECT_EQ(e.outcome, KExplanation::Message);
    EXPECT_EQ(e.text, "Line too long");
    pad.lineLimit = kLineLimit;

    e = ExplainLine(pad, std::string_view("1+2\0+5", 6));
    EXPECT_EQ(ExplanationText(e, true),
              "line:       1+2\\0+5\n"
              "tree:       \n"
              "program:    \n"
              "error:      NUL byte in line\n");
}

// The preview shows a result only, and only of a line the window can evaluate at once.
TEST_F(Explain, Preview) {
    std::string result = "untouched";
    EXPECT_TRUE(PreviewLine(pad, " 6*7 ", nullptr, result));
    EXPECT_EQ(result, "42");
    std::string ones = "1";
    while (ones.size() + 2 <= kWindowExplainLimit)
        ones += "+1";
    EXPECT_TRUE(PreviewLine(pad, ones, nullptr, result));
    EXPECT_EQ(result, std::to_string(ones.size() / 2 + 1));
    result = "untouched";
    for (const std::string& line :
         {ones + "+1", std::string("nope"), std::string("x = 1"), std::string("1\0", 2)})
        EXPECT_FALSE(PreviewLine(pad, line, nullptr, result)) << line.size();
    EXPECT_EQ(result, "untouched");
}

TEST_F(Explain, TextLayout) {
    pad.CompileAndRun("s = 'a'");
    EXPECT_EQ(ExplanationText(ExplainLine(pad, "8/2*2"), true),
              "line:       8/2*2\n"
              "tree:       div(8, mul(2, 2))\n"
              "program:    num 2; num 2; call mul; num 8; call div\n"
              "result:     2\n"
              "hint:       usual grouping gives 8\n"
              "usual:      mul(div(8, 2), 2)\n");
    EXPECT_EQ(ExplanationText(ExplainLine(pad, "x = 1"), false),
              "line:       x = 1\n"
              "tree:       assign(x, 1)\n"
              "nothing:    the line gives no result\n");
    pad.usualPrecedence = true;
    EXPECT_EQ(ExplanationText(ExplainLine(pad, "foo"), false),
              "line:       foo\n"
              "precedence: usual\n"
              "tree:       foo\n"
              "error:      Unknown variable foo.1 vars:(s=a)  at Op 0/1\n");
}

}  // namespace
