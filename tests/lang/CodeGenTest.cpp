// Code generation: line -> op code program.
#include <gtest/gtest.h>

#include <string>

#include "lang/Dump.h"
#include "vm/KInterpreter.h"

namespace {

std::string Program(const char* line) {
    KInterpreter in;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The parse tree must be gone once the program exists.
    EXPECT_TRUE(in.Compile(line));
    EXPECT_EQ(in.parseTree, nullptr);
    return DumpProgram(in.program);
}

// Arguments are emitted last to first, then the call, so 1+2*3 starts with 3. The left side of an
// assignment is emitted as a name (str), except for ^= and %=, which emit var. If that side is
// itself a call, only its function name remains: a = b = 3 parses as assign(assign(a, b), 3) and
// gives str assign. Only the first top-level node yields code: "1 2" gives num 1, and "(1+2"
// nothing, as its unmatched parenthesis comes first.
TEST(CodeGen, Programs) {
    struct Case {
        const char* line;
        const char* program;
    } cases[] = {
        {"", ""},
        {" \t ", ""},
        {"1+2*3", "num 3; num 2; call mul; num 1; call add"},
        {"y = 2 * (x + 1)", "num 1; var x; call add; num 2; call mul; str y; call assign"},
        {"x = 5", "num 5; str x; call assign"},
        {"x += 1", "num 1; str x; call assignadd"},
        {"x /= 1", "num 1; str x; call assigndiv"},
        {"x ^= 2", "num 2; var x; call assignpow"},
        {"x %= 2", "num 2; var x; call assignmod"},
        {"a = b = 3", "num 3; str assign; call assign"},
        {"f(x) = 1", "num 1; str f; call assign"},
        {"(x) = 1", "num 1; str (); call assign"},
        {"assignadd(x, 1)", "num 1; str x; call assignadd"},
        {"assign()", "call assign"},
        {"f(1, 2)", "num 2; num 1; call f"},
        {"f(1 2)", "num 2; num 1; call f"},
        {"f()", "call f"},
        {"1 2", "num 1"},
        {"(1)(2)", "num 1"},
        {"f(1)(2)", "num 1; call f"},
        {"(1, 2)", "num 1"},
        {"(1+2", ""},
        {"1+", "num 1"},
        {"--x", "call neg"},
        {R"('it\'s')", R"(str it\'s)"},
        {"# * 2", "num 2; var #; call mul"},
        {"2x + .5", "num .5; num 2x; call add"},
    };
    for (auto c : cases)
        EXPECT_EQ(Program(c.line), c.program) << c.line;
}

TEST(CodeGen, CompileReplacesTheProgramAndClearsTheError) {
    KInterpreter in;
    in.errorText = "old";
    ASSERT_TRUE(in.Compile("1+2"));
    EXPECT_EQ(in.program.count, 3);
    EXPECT_EQ(in.errorText.Length(), 0);
    // A blank line compiles successfully and must leave an empty program, not the three codes of
    // the line before.
    ASSERT_TRUE(in.Compile("   "));
    EXPECT_EQ(in.program.count, 0);
}

// One num and 100000 calls make 100001 codes. Code generation that recursed once per level could
// run out of stack here.
TEST(CodeGen, DeepNestingCompiles) {
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += "f(";
    line += "1" + std::string(100000, ')');
    KInterpreter in;
    ASSERT_TRUE(in.Compile(line.c_str()));
    EXPECT_EQ(in.program.count, 100001);
}

}  // namespace
