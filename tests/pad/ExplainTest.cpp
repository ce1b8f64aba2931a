// Explaining a line: how it is read and what Enter would write, with nothing changed for real.
#include "pad/help/Explain.h"

#include <gtest/gtest.h>

#include <string>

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

// The line is read as Enter reads it: whole, however long.
TEST_F(Explain, LongLinesAreReadWhole) {
    std::string line(4095, ' ');
    line += "1+2";
    const KExplanation e = ExplainLine(pad, line.c_str());
    EXPECT_EQ(e.line, "1+2");
    EXPECT_EQ(e.text, "3");
}

TEST_F(Explain, TextLayout) {
    pad.CompileAndRun("s = 'a'");
    EXPECT_EQ(ExplanationText(ExplainLine(pad, "8/2*2"), true),
              "line:       8/2*2\n"
              "tree:       div(8, mul(2, 2))\n"
              "program:    num 2; num 2; call mul; num 8; call div\n"
              "result:     2\n"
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
