// The built-in operators and functions: line -> result or message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/vm/LineResult.h"
#include "vm/Builtins.h"
#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

namespace {

using Row = LineRow;

// Runs short lines of the pad's language through an interpreter and compares what each leaves, a
// value, "nothing" or an exact message, with the text expected. Each fixture test gets a new
// interpreter with the built-ins registered. Check runs its rows in order on that one object, so a
// variable set by a row is there for later rows and later Check calls of the same test. The tests
// at the end build interpreters of their own and hold the function table to its names, order and
// callbacks.
class Builtins : public ::testing::Test {
protected:
    Builtins() { in.RegisterBuiltins(); }
    void Check(std::initializer_list<Row> rows) {
        for (const Row& r : rows)
            EXPECT_EQ(LineResult(in, r.line), r.result) << r.line;
    }
    KInterpreter in;
};

// Without usual precedence * binds tighter than / and + tighter than -: 8/2*2 is 8/(2*2) = 2 and
// 1-2+3 is 1-(2+3) = -4, while equal operators go left, (7-2)-1 = 4. "Op 2/3" is the zero-based
// index of the failing instruction and the program's length: two pushes, then the operator at 2.
TEST_F(Builtins, Arithmetic) {
    Check({
        {"1 + 2", "3"},
        {"0.1 + 0.2", "0.3"},
        {"1/3", "0.333333"},
        {"100000", "100000"},
        {"1000000", "1e+06"},
        {"0.0001", "0.0001"},
        {"0.00001", "1e-05"},
        {"2.50", "2.5"},
        {"7 - 2 - 1", "4"},
        {"8/2*2", "2"},
        {"1-2+3", "-4"},
        {"2 ^ 10", "1024"},
        {"(-8) ^ (1/3)", "nan"},
        {"1 / 0", "inf"},
        {"-1 / 0", "-inf"},
        {"0 / 0", "nan"},
        {"16777216 + 1", "1.67772e+07"},
        {"1e38 * 10", "inf"},
        {"min(3, 2)", "2"},
        {"max(3, 2)", "3"},
        {"min(2, 2)", "2"},
        {"7 % 3", "1"},
        {"-7 % 3", "-1"},
        {"7.5 % 2", "1.5"},
        {"1 % 0", "nan"},
        {"'a' % 2", "error: Argument type mismatch at Op 2/3"},
        {"2x + 1", "3"},
        {"1d3", "1000"},
        {"0x1F", "0"},
        {"1.2.3", "1.2"},
        {"1e", "1"},
        {"'12abc' - 2", "error: Argument type mismatch at Op 2/3"},
        {"1 + 'a'", "error: Argument type mismatch at Op 2/3"},
        {"'a' - 'b'", "error: Argument type mismatch at Op 2/3"},
    });
}

// The limit is 1048576 characters: 'ab' * 524288 just reaches it, one more repeat passes it.
// Searching that text keeps the expected result short. A repeat count is cut to a whole number
// (2.9 gives 2), and zero, negative and NaN counts give the empty string.
TEST_F(Builtins, Strings) {
    Check({
        {"'ab' + 'cd'", "'abcd'"},
        {"'AB' + 'c'", "'abc'"},
        {"\"Hi\" + ''", "'hi'"},
        {"'ab' * 3", "'ababab'"},
        {"'ab' * 2.9", "'abab'"},
        {"'ab' * 0", "''"},
        {"'ab' * -1", "''"},
        {"'ab' * 1", "'ab'"},
        {"3 * 'ab'", "error: Argument type mismatch at Op 2/3"},
        {"'a' * 'b'", "error: Argument type mismatch at Op 2/3"},
        {"'ab' * 100000000", "error: String too long at Op 2/3"},
        {"find('ab' * 524288, 'ba')", "1"},  // exactly the longest string
        {"'ab' * 524289", "error: String too long at Op 2/3"},
        {"'a' * 1048576 + 'b'", "error: String too long at Op 4/5"},
        {"'ab' * (0/0)", "''"},
        {"'ab' * (1/0)", "error: String too long at Op 4/5"},
    });
}

// NaN equals nothing, itself included, yet counts as true in && because it is not zero. Texts are
// compared by unsigned bytes: \xE4 is 228, above 'z' at 122, where a signed char would put it
// below.
TEST_F(Builtins, ComparisonsAndLogic) {
    Check({
        {"5 > 3", "1"},
        {"3 > 5", "0"},
        {"3 > 3", "0"},
        {"3 >= 3", "1"},
        {"3 <= 2", "0"},
        {"2 < 3", "1"},
        {"2 == 2", "1"},
        {"2 != 2", "0"},
        {"(0/0) == (0/0)", "0"},
        {"(0/0) != (0/0)", "1"},
        {"(0/0) < 1", "0"},
        {"'b' > 'a'", "1"},
        {"'abc' == 'ABC'", "1"},
        {"'B' == 'b'", "1"},
        {"'a' < 'B'", "1"},
        {"'abc' != 'abd'", "1"},
        {"'\xE4' > 'z'", "1"},
        {"1 == '1'", "error: Argument type mismatch at Op 2/3"},
        {"2 && 0", "0"},
        {"2 || 0", "1"},
        {"0 || 0", "0"},
        {"(0/0) && 1", "1"},
        {"'a' && 1", "error: Argument type mismatch at Op 2/3"},
        {"'a' && 'b'", "error: Argument type mismatch at Op 2/3"},
    });
}

// Positions count from 0, so the first 'l' of 'hello' is at 2. An empty text is found at 0 in
// 'abc' but gives -1 in an empty one. Two numbers fail without a message of their own, which
// leaves just the suffix; a text with a number is a type mismatch.
TEST_F(Builtins, Searches) {
    Check({
        {"find('hello', 'l')", "2"},
        {"find('hello', 'z')", "-1"},
        {"find('', '')", "-1"},
        {"find('abc', '')", "0"},
        {"contains('Hello', 'ELL')", "1"},
        {"contains('Hello', 'x')", "0"},
        {"startswith('hello', 'he')", "1"},
        {"startswith('hello', 'el')", "0"},
        {"find(1, 2)", "error:  at Op 2/3"},
        {"contains(1, 2)", "error:  at Op 2/3"},
        {"find('a', 1)", "error: Argument type mismatch at Op 2/3"},
    });
}

TEST_F(Builtins, Assignments) {
    Check({
        {"x = 5", "nothing"},
        {"x", "5"},
        {"x = 'Text'", "nothing"},
        {"x", "'text'"},
        {"X = 1", "nothing"},
        {"x", "1"},
        {"X", "error: Unknown variable X.1 vars:(x=1.000000)  at Op 0/1"},
        {"assign(1, 2)", "nothing"},  // the target is passed by its text: "1"
        {"q += 1", "error: Unknown variable q at Op 2/3"},
        {"f(x) = 3", "nothing"},
        {"f", "3"},
        {"(y) = 4", "nothing"},
        {"assign(5, 6, 'z')", "'z'"},  // the surplus argument stays below
    });
    // Indexes follow the order of first assignment: x is 0, "1" is 1, f is 2, "()" is 3. So (y) =
    // 4 stored its value under the name "()", and the failed q += 1 created no variable.
    EXPECT_EQ(in.FindVar("()"), 3);
    EXPECT_EQ(in.FindVar("1"), 1);
}

TEST_F(Builtins, AssignmentOfANonStringTargetFails) {
    // The target reaches the function by name only from the assignment operators; a
    // value computed into the first argument's place is not a name.
    in.RegisterFunction("seven", 0, [](KInterpreter& i, const KInstruction&) {
        i.PushNumber(7);
        return true;
    });
    ASSERT_TRUE(in.Compile("assign(x, 1)"));
    // Arguments are compiled last first: program[0] pushes 1, program[1] the name x, and
    // program[2] calls assign, hence Op 2/3 in the message.
    in.program[1].opCode = OC_FncCall;  // replace the pushed name by a number
    in.program[1].operand = "seven";
    // Run takes the program as edited; CompileAndRun would compile a line anew and lose the
    // change.
    EXPECT_FALSE(in.Run());
    EXPECT_STREQ(in.errorText.CStr(), "Invalid variable name at Op 2/3");
}

TEST_F(Builtins, CompoundAssignments) {
    struct Case {
        const char* start;
        const char* line;
        const char* after;
    } cases[] = {
        {"x = 5", "x += 1", "6"},          {"x = 5", "x -= 2", "3"},
        {"x = 5", "x *= 2", "10"},         {"x = 5", "x /= 2", "2.5"},
        {"x = 5", "x += 'a'", "5"},        {"x = 5", "x *= 'a'", "0"},
        {"x = 5", "x /= 0", "inf"},        {"x = 5", "assignadd(x, 1)", "6"},
        {"s = 'ab'", "s *= 2", "'abab'"},  {"s = 'ab'", "s *= 0", "''"},
        {"s = 'ab'", "s += 'C'", "'abc'"}, {"s = 'ab'", "s += 1", "'ab'"},
        {"s = 'ab'", "s -= 1", "'ab'"},    {"s = 'ab'", "s /= 1", "'ab'"},
    };
    for (auto c : cases) {
        // A new interpreter for each case, so that no value left by the case before can pass for
        // this one's.
        KInterpreter fresh;
        fresh.RegisterBuiltins();
        ASSERT_TRUE(fresh.CompileAndRun(c.start));
        // The result is ignored on purpose: some of these lines fail, and the case is about the
        // value the variable holds afterwards.
        fresh.CompileAndRun(c.line);
        const char* name = c.start[0] == 'x' ? "x" : "s";
        EXPECT_EQ(LineResult(fresh, name), c.after) << c.start << "; " << c.line;
    }
    KInterpreter fresh;
    fresh.RegisterBuiltins();
    fresh.CompileAndRun("s = 'ab'");
    EXPECT_EQ(LineResult(fresh, "s -= 1"), "error: Invalid operation at Op 2/3");
    EXPECT_EQ(LineResult(fresh, "s /= 1"), "error: Invalid operation at Op 2/3");
    EXPECT_EQ(LineResult(fresh, "s *= 100000000"), "error: String too long at Op 2/3");
    // The three failed assignments above left the variable as it was.
    EXPECT_EQ(LineResult(fresh, "s"), "'ab'");
}

// Extending b must not reach a, even where both hold the same text after b = a.
TEST_F(Builtins, AssignmentSharesButDoesNotAlias) {
    Check({{"a = 'xy'", "nothing"}, {"b = a", "nothing"}, {"b += 'z'", "nothing"}});
    Check({{"a", "'xy'"}, {"b", "'xyz'"}});
}

TEST_F(Builtins, OneArgumentFunctions) {
    Check({
        {"sin(0)", "0"},
        {"cos(0)", "1"},
        {"tan(0)", "0"},
        {"sqrt(16)", "4"},
        {"log10(1000)", "3"},
        {"exp(1)", "2.71828"},
        {"log(exp(2))", "2"},
        {"abs(-2.5)", "2.5"},
        {"fabs(-2.5)", "2.5"},
        {"floor(-1.5)", "-2"},
        {"ceil(-1.5)", "-1"},
        {"floor(2)", "2"},
        {"sinh(0)", "0"},
        {"cosh(0)", "1"},
        {"tanh(0)", "0"},
        {"asin(1)", "1.5708"},
        {"acos(1)", "0"},
        {"atan(1)", "0.785398"},
        {"-3", "-3"},
        {"-0", "-0"},
        {"neg(0)", "-0"},
        {"!0", "1"},
        {"!5", "0"},
        {"!0.5", "0"},
        {"!(0/0)", "0"},
        {"sqrt(-1)", "nan"},
        {"log(0)", "-inf"},
        {"asin(2)", "nan"},
        {"exp(100)", "inf"},
        {"toupper('abc1')", "'ABC1'"},
        {"tolower('MiXeD')", "'mixed'"},
        {"toupper(5)", "5"},
        {"tolower(-2.5)", "-2.5"},
        {"sin('1')", "error: Invalid argument type at Op 1/2"},
        {"neg('a')", "error: Invalid argument type at Op 1/2"},
        {"sin('a') + 1", "error: Invalid argument type at Op 2/4"},
        {"sin(1, 2)", "0.841471"},
    });
    EXPECT_TRUE(in.CompileAndRun("sin(1, 2)"));
    // The 2 is pushed first and the 1 on top of it. sin takes the top value and leaves the 2 under
    // its result, so two values remain.
    EXPECT_EQ(in.StackDepth(), 2);
}

// Here X = 'Hi' creates X itself, so reading X succeeds; in the Assignments test the same target
// becomes x and reading X fails.
TEST_F(Builtins, CaseSensitiveInterpreterKeepsTheCase) {
    in.caseSensitive = true;
    Check({
        {"'AB' + 'c'", "'ABc'"},
        {"'B' == 'b'", "0"},
        {"X = 'Hi'", "nothing"},
        {"X", "'Hi'"},
        {"contains('Hello', 'ELL')", "0"},
    });
}

TEST_F(Builtins, CaseConversionLeavesTheVariable) {
    Check({{"v = 'abc'", "nothing"}, {"toupper(v)", "'ABC'"}, {"v", "'abc'"}});
}

TEST(BuiltinTable, RegistrationOrder) {
    const char* expected[] = {
        "add",       "sub",          "mul",       "div",        "mod",      "pow",    "min",
        "max",       "logand",       "logor",     "equal",      "notequal", "less",   "greater",
        "lessequal", "greaterequal", "not",       "sin",        "cos",      "tan",    "sinh",
        "cosh",      "tanh",         "asin",      "acos",       "atan",     "sqrt",   "abs",
        "fabs",      "exp",          "neg",       "log",        "log10",    "floor",  "ceil",
        "tolower",   "toupper",      "contains",  "startswith", "find",     "assign", "assignadd",
        "assignsub", "assignmul",    "assigndiv", "round",      "len",
    };
    KInterpreter in;
    in.RegisterBuiltins();
    // Stops the test before the loop could index past a shorter table. A function added to the
    // built-ins changes this count, the loop's bound, the list and perhaps the ranges below, as
    // well as the counts and indexes in InterpreterTest.cpp.
    ASSERT_EQ(in.functions.count, 47);
    for (int i = 0; i < 47; ++i) {
        EXPECT_STREQ(in.functions[i].name.CStr(), expected[i]);
        // 16 to 36 run from not to toupper; 45 and 46 are round and len. round is registered with
        // one argument although it also accepts a count of decimals.
        bool unary = (i >= 16 && i <= 36) || i >= 45;
        EXPECT_EQ(in.functions[i].argumentCount, unary ? 1 : 2) << expected[i];
        EXPECT_EQ(in.functions[i].callback, unary ? UnaryBuiltins : BinaryBuiltins);
    }
}

// Every name registered for the two-argument callback is one it has an operation for: called
// with numbers (a string target for the assignments), none fails as a name without a function.
// A name it lacks is said to be so, as the machine says it of unknown names.
TEST(BuiltinTable, TheTwoArgumentCallbackKnowsEveryNameGivenIt) {
    KInterpreter in;
    in.RegisterBuiltins();
    for (const KFunctionEntry& f : BuiltinFunctions()) {
        if (f.callback != BinaryBuiltins) continue;
        const std::string name = f.name;
        // rfind with position 0 tests for a prefix. The assignments get a quoted name, as in
        // assignadd('v', 2); assign comes before the compound ones in the table, so v exists by
        // then.
        const std::string line = name + (name.rfind("assign", 0) == 0 ? "('v', 2)" : "(6, 2)");
        // Other failures are let through: contains(6, 2) fails on its argument types, which still
        // shows that the callback knows the name.
        EXPECT_EQ(LineResult(in, line.c_str()).find("not implemented"), std::string::npos) << line;
    }
    // Registering the name gets the call past the interpreter's own lookup, so the message has to
    // come from the callback. The & operator compiles to a call of binand.
    in.RegisterFunction("binand", 2, BinaryBuiltins);
    EXPECT_EQ(LineResult(in, "3 & 1"), "error: Function binand not implemented at Op 2/3");
}

}  // namespace
