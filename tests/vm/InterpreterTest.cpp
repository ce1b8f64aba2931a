// The machine: lines run through CompileAndRun, with results and exact messages.
#include "vm/KInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/vm/LineResult.h"
#include "vm/KNumber.h"

namespace {

using Row = LineRow;

// Runs the rows in order on one interpreter, so that variables carry over.
void RunSession(std::initializer_list<Row> rows) {
    KInterpreter in;
    in.RegisterBuiltins();
    for (const Row& r : rows)
        EXPECT_EQ(LineResult(in, r.line), r.result) << r.line;
}

TEST(Interpreter, RunLoopAndMessages) {
    RunSession({
        {"", "nothing"},
        {"1 + 2", "3"},
        {"foo(1)", "error: Function foo not implemented at Op 1/2"},
        {"SIN(1)", "error: Function SIN not implemented at Op 1/2"},
        {"sin()", "error: Too few arguments for sin at Op 0/1"},
        {"sin() + 1", "error: Too few arguments for add at Op 2/3"},
        {"y", "error: Unknown variable y.0 vars: at Op 0/1"},
        {"3 & 1", "error: Function binand not implemented at Op 2/3"},
        {"3 | 1", "error: Function binor not implemented at Op 2/3"},
        {"~1", "error: Function inv not implemented at Op 1/2"},
        {"x ^= 2", "error: Unknown variable x.0 vars: at Op 1/3"},
        {"x = 5", "nothing"},
        {"x", "5"},
        {"x ^= 2", "error: Function assignpow not implemented at Op 2/3"},
        {"x %= 2", "error: Function assignmod not implemented at Op 2/3"},
        {"(1+2", "nothing"},
        {"1 2", "1"},
    });
}

TEST(Interpreter, UnknownVariableListsEveryVariable) {
    KInterpreter in;
    in.RegisterBuiltins();
    in.SetNumberVar("#", 3);
    in.SetStringVar("s", "ab");
    in.variables[in.variables.Add()].name = "u";  // created, never set
    EXPECT_EQ(LineResult(in, "y"),
              "error: Unknown variable y.3 vars:(#=3.000000) (s=ab) (u unset)  at Op 0/1");
}

TEST(Interpreter, FailingLineKeepsItsEarlierEffects) {
    KInterpreter in;
    in.RegisterBuiltins();
    EXPECT_EQ(LineResult(in, "y + (x = 5)"),
              "error: Unknown variable y.1 vars:(x=5.000000)  at Op 3/5");
    EXPECT_EQ(LineResult(in, "x"), "5");
}

TEST(Interpreter, CallbackFailingWithoutMessageLeavesTheSuffixAlone) {
    KInterpreter in;
    in.RegisterFunction("quiet", 0, [](KInterpreter&, const KInstruction&) { return false; });
    EXPECT_EQ(LineResult(in, "quiet(1)"), "error:  at Op 1/2");
    EXPECT_FALSE(in.CompileAndRun("quiet()"));
    EXPECT_EQ(std::string(in.errorText.CStr()), " at Op 0/1");
}

TEST(Interpreter, MessageWithSuccessStillStops) {
    KInterpreter in;
    in.RegisterFunction("warn", 0, [](KInterpreter& i, const KInstruction&) {
        i.SetError("careful");
        return true;
    });
    EXPECT_EQ(LineResult(in, "warn()"), "error: careful at Op 0/1");
}

TEST(Interpreter, BaseHandlersReportTheirOpCode) {
    struct Bare : KInterpreterBase {};
    Bare base;
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"1", "OC_FloatConst not implemented at Op 0/1"},
        {"'a'", "OC_StringConst not implemented at Op 0/1"},
        {"f()", "OC_FncCall not implemented at Op 0/1"},
        {"x", "OC_ReadVar not implemented at Op 0/1"},
    };
    for (auto c : cases) {
        EXPECT_FALSE(base.CompileAndRun(c.line));
        EXPECT_STREQ(base.errorText.CStr(), c.message);
    }
}

TEST(Interpreter, UnknownOpCodesArePassedOver) {
    KInterpreter in;
    ASSERT_TRUE(in.Compile("7"));
    in.program[in.program.Add()].opCode = 42;
    EXPECT_TRUE(in.Run());
    EXPECT_EQ(in.StackDepth(), 1);
}

TEST(Interpreter, RunEmptiesTheStackAndTheError) {
    KInterpreter in;
    in.RegisterBuiltins();
    EXPECT_FALSE(in.CompileAndRun("nope"));
    EXPECT_TRUE(in.CompileAndRun("1 2"));
    EXPECT_EQ(in.errorText.Length(), 0);
    EXPECT_EQ(in.StackDepth(), 1);
    EXPECT_TRUE(in.CompileAndRun(""));
    EXPECT_EQ(in.StackDepth(), 0);
}

TEST(Interpreter, StackOperations) {
    KInterpreter in;
    in.PushNumber(2.5f);
    EXPECT_STREQ(in.PopString().CStr(), "2.5");
    in.PushString("7.25xyz");
    EXPECT_EQ(in.PopNumber(), 7.25f);
    in.PushString(KString());
    EXPECT_EQ(in.PopNumber(), 0.0f);
    EXPECT_EQ(in.errorText.Length(), 0);

    EXPECT_EQ(in.PopNumber(), 0.0f);
    EXPECT_STREQ(in.errorText.CStr(), "Stack underrun");
    in.errorText = KString();
    EXPECT_EQ(in.PopString().Length(), 0);
    EXPECT_STREQ(in.errorText.CStr(), "Stack underrun");
    in.errorText = KString();
    KValue v = in.PopValue();
    EXPECT_EQ(v.text.Length(), 0);
    EXPECT_STREQ(in.errorText.CStr(), "Stack underrun");
    EXPECT_EQ(in.StackDepth(), 0);

    in.PushNumber(123456);
    EXPECT_STREQ(in.PopString().CStr(), "123456");
    in.PushNumber(1234567);
    EXPECT_STREQ(in.PopString().CStr(), "1.23457e+06");
}

TEST(Interpreter, Variables) {
    KInterpreter in;
    in.SetNumberVar("x", 1);
    in.SetStringVar("x", "a");
    ASSERT_EQ(in.variables.count, 1);
    EXPECT_EQ(in.variables[0].value.type, VT_String);
    EXPECT_EQ(in.FindVar("X"), -1);
    in.SetNumberVar("x", 4);
    EXPECT_EQ(in.variables[0].value.type, VT_Number);
    EXPECT_EQ(in.variables[0].value.text.Length(), 0);

    in.SetNumberVar("b", 1);
    in.SetNumberVar("a", 2);
    EXPECT_EQ(in.FindVar("b"), 1);
    EXPECT_EQ(in.FindVar("a"), 2);
    EXPECT_EQ(in.FindVar(""), -1);
    in.SetStringVar("", "empty names are names too");
    EXPECT_EQ(in.FindVar(""), 3);
}

// Variables are found by name however many there are, and also after the table was emptied
// and filled again directly (as Recalculate empties it), with no search in between.
TEST(Interpreter, VariablesAreFoundByName) {
    KInterpreter in;
    in.RegisterBuiltins();
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(in.CompileAndRun(KString::Format("v%d = %d", i, i).CStr()));
    struct Case {
        const char* name;
        int index;
    } made[] = {{"v0", 0}, {"v1499", 1499}, {"v2999", 2999}, {"v3000", -1}, {"V1", -1}};
    for (const Case& c : made)
        EXPECT_EQ(in.FindVar(c.name), c.index) << c.name;
    EXPECT_EQ(LineResult(in, "v1234 + v2"), "1236");

    // As many rows again, other names; then the same names in the other order.
    in.variables.Clear();
    for (int i = 0; i < 3000; ++i)
        in.variables[in.variables.Add()].name = KString::Format("w%d", i);
    const Case other[] = {{"v5", -1}, {"w5", 5}, {"w2999", 2999}};
    for (const Case& c : other)
        EXPECT_EQ(in.FindVar(c.name), c.index) << c.name;
    in.variables.Clear();
    for (int i = 2999; i >= 0; --i)
        in.variables[in.variables.Add()].name = KString::Format("v%d", i);
    const Case reversed[] = {{"v0", 2999}, {"v2999", 0}, {"w5", -1}};
    for (const Case& c : reversed)
        EXPECT_EQ(in.FindVar(c.name), c.index) << c.name;

    // Emptied and filled by lines, as Recalculate does.
    in.variables.Clear();
    EXPECT_EQ(LineResult(in, "v7"), "error: Unknown variable v7.0 vars: at Op 0/1");
    EXPECT_EQ(LineResult(in, "b = 2"), "nothing");
    EXPECT_EQ(in.FindVar("b"), 0);
}

// A line longer than the limit is refused before it is read; the limit is on the trimmed line.
TEST(Interpreter, LineTooLong) {
    KInterpreter in;
    in.RegisterBuiltins();
    in.lineLimit = 9;
    const Row rows[] = {
        {"1+2+3+4+5", "15"},
        {"  1+2+3+4+5 \t", "15"},
        {"1+2+3+4+50", "error: Line too long"},
        {"x = 123456", "error: Line too long"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LineResult(in, r.line), r.result) << r.line;
    EXPECT_EQ(in.FindVar("x"), -1) << "nothing of the line ran";
}

TEST(Interpreter, FunctionTable) {
    KInterpreter in;
    in.RegisterBuiltins();
    ASSERT_EQ(in.functions.count, 47);
    EXPECT_EQ(in.FindFunction("add"), 0);
    EXPECT_EQ(in.FindFunction("assigndiv"), 44);
    EXPECT_EQ(in.FindFunction("sin"), 17);
    EXPECT_EQ(in.FindFunction("SIN"), -1);

    auto callback = [](KInterpreter& i, const KInstruction&) {
        i.PushString("mine");
        return true;
    };
    in.RegisterFunction("add", 0, callback);
    EXPECT_EQ(in.functions.count, 47);
    EXPECT_EQ(in.functions[0].argumentCount, 0);
    EXPECT_EQ(LineResult(in, "add()"), "'mine'");
    in.RegisterFunction("extra", 1, callback);
    EXPECT_EQ(in.FindFunction("extra"), 47);
}

// A program run again calls by the very same operand texts: what a call finds follows the
// table, a function registered after a failed call and a callback registered again included.
TEST(Interpreter, CallsFollowTheTableFromRunToRun) {
    KInterpreter in;
    in.RegisterBuiltins();
    ASSERT_TRUE(in.Compile("late(2) + 1"));
    EXPECT_FALSE(in.Run());
    EXPECT_STREQ(in.errorText.CStr(), "Function late not implemented at Op 2/4");

    in.RegisterFunction("late", 1, [](KInterpreter& i, const KInstruction&) {
        i.PushNumber(i.PopNumber() * 10);
        return true;
    });
    ASSERT_TRUE(in.Run());
    EXPECT_EQ(in.stack.Last().number, 21);

    in.RegisterFunction("late", 1, [](KInterpreter& i, const KInstruction&) {
        i.PushNumber(i.PopNumber() * 100);
        return true;
    });
    ASSERT_TRUE(in.Run());
    EXPECT_EQ(in.stack.Last().number, 201);
}

// The index of names follows the table: names added later, names registered again, and a
// table that grows past the index's first size.
TEST(Interpreter, FunctionIndexFollowsTheTable) {
    KInterpreter in;
    auto one = [](KInterpreter& i, const KInstruction&) {
        i.PushNumber(1);
        return true;
    };
    EXPECT_EQ(in.FindFunction("sin"), -1);  // an empty table
    in.RegisterBuiltins();
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("f" + std::to_string(i));
    for (const std::string& n : names)
        in.RegisterFunction(n.c_str(), 0, one);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(in.FindFunction(names[i].c_str()), 47 + i) << names[i];
    EXPECT_EQ(in.FindFunction("f100"), -1);
    EXPECT_EQ(in.FindFunction(""), -1);
    EXPECT_EQ(in.FindFunction(nullptr), -1);
    in.RegisterFunction("f7", 0, one);  // registered again: same entry
    EXPECT_EQ(in.functions.count, 147);
    EXPECT_EQ(LineResult(in, "f99() + f0()"), "2");
    // An entry added to the table directly is found as well.
    KFunction& direct = in.functions[in.functions.Add()];
    direct.name = "direct";
    direct.argumentCount = 0;
    direct.callback = one;
    EXPECT_EQ(in.FindFunction("direct"), 147);
}

// Usual precedence, on the interpreter: the rows of the surprising cases read as in C.
TEST(Interpreter, UsualPrecedenceResults) {
    KInterpreter in;
    in.RegisterBuiltins();
    in.usualPrecedence = true;
    const Row rows[] = {
        {"8/2*2", "8"},
        {"1-2+3", "2"},
        {"1 < 2 && 5 < 4", "0"},
        {"1e-3", "0.001"},
        {"2.5e+2", "250"},
        {"2^3^2", "512"},
        {"max(1, -2)", "1"},
        {"min(4, -2 * 3)", "-6"},
        {"-2^2", "4"},
        {"1 + 2 * 3 == 7", "1"},
        {"x = 2 + 3", "nothing"},
        {"x * 2", "10"},
        {"a = b = 3", "error: Too few arguments for assign at Op 4/5"},
        {"3 & 1", "error: Function binand not implemented at Op 2/3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LineResult(in, r.line), r.result) << r.line;
    in.usualPrecedence = false;  // the switch can be turned off again
    EXPECT_EQ(LineResult(in, "8/2*2"), "2");
    EXPECT_EQ(LineResult(in, "1e-3"), "-2");
}

TEST(Interpreter, NumberConstantsAreSinglePrecision) {
    KInterpreter in;
    EXPECT_TRUE(in.CompileAndRun("16777217"));
    EXPECT_EQ(in.stack.Last().number, 16777216.0f);
    EXPECT_TRUE(in.CompileAndRun("1e39"));
    EXPECT_TRUE(std::isinf(in.stack.Last().number));
}

}  // namespace

namespace {

// Everything an interpreter made (token texts, programs, variables, messages) goes with it, and
// two interpreters share nothing: the block count comes back to where it was.
TEST(Interpreter, LeavesNoStringBlocksBehind) {
    const int64_t before = BlockCount;
    {
        KInterpreter first, second;
        first.RegisterBuiltins();
        second.RegisterBuiltins();
        for (KInterpreter* in : {&first, &second}) {
            for (const char* line : {"x = 'abc' * 3", "y = (1+2)*-3", "x + 'd'", "nope(1)", "q"})
                LineResult(*in, line);
        }
        EXPECT_EQ(LineResult(second, "x"), "'abcabcabc'");
    }
    EXPECT_EQ(BlockCount, before);
}

TEST(Interpreter, HugeLinesHaveADefinedOutcome) {
    const int n = 100000;
    KInterpreter in;
    in.RegisterBuiltins();
    const std::string opens(n, '(');
    EXPECT_EQ(LineResult(in, opens.c_str()), "nothing");

    std::string sins;
    for (int i = 0; i < n; ++i)
        sins += "sin(";
    sins += "0" + std::string(n, ')');
    EXPECT_EQ(LineResult(in, sins.c_str()), "0");

    std::string calls;
    for (int i = 0; i < n; ++i)
        calls += "f(";
    calls += "1" + std::string(n, ')');
    EXPECT_EQ(LineResult(in, calls.c_str()), "error: Function f not implemented at Op 1/100001");

    // Every third minus is a prefix to the one after it; the ones between subtract, and the
    // innermost subtraction finds one operand short.
    const std::string minus = std::string(n, '-') + "1";
    EXPECT_EQ(LineResult(in, minus.c_str()), "error: Too few arguments for sub at Op 33335/66668");

    std::string sums = "1";
    for (int i = 0; i < n; ++i)
        sums += "+1";
    EXPECT_EQ(LineResult(in, sums.c_str()), "100001");
}

}  // namespace
