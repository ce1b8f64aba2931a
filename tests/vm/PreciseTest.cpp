// Precise numbers: lines run with the interpreter's preciseNumbers set -> what they leave, a
// number written as Enter writes it ("%.20g" of its decimal).
#include <gtest/gtest.h>

#include <string>

#include "vm/KInterpreter.h"

namespace {

struct Row {
    const char* line;
    const char* result;
};

std::string Result(KInterpreter& in, const char* line) {
    if (!in.CompileAndRun(line)) return std::string("error: ") + in.errorText.CStr();
    if (in.StackDepth() == 0) return "nothing";
    const KValue& top = in.stack.Last();
    if (top.type == VT_Number) return in.NumberTextOf(top).CStr();
    return std::string("'") + top.text.CStr() + "'";
}

class Precise : public ::testing::Test {
protected:
    Precise() {
        in.RegisterBuiltins();
        in.preciseNumbers = true;
    }
    void Check(std::initializer_list<Row> rows) {
        for (const Row& r : rows)
            EXPECT_EQ(Result(in, r.line), r.result) << r.line;
    }
    KInterpreter in;
};

TEST_F(Precise, MoneySumsKeepTheirCents) {
    Check({
        {"123456.78 + 0.01", "123456.79"},
        {"0.1 + 0.2", "0.3"},
        {"19.99 * 3", "59.97"},
        {"100 - 99.99", "0.01"},
        {"1000000.01 - 1000000", "0.01"},
        {"1234567 * 3", "3703701"},
        {"12.5 * 1.08", "13.5"},
        {"33.33 + 33.33 + 33.34 == 100", "1"},
        {"0.1 * 3 == 0.3", "1"},
        {"0.1 + 0.2 == 0.3", "1"},
        {"0.1 * 0.1 == 0.01", "1"},
        {"1234567.8 + 0.1", "1234567.9"},
        {"1.10", "1.1"},
    });
}

TEST_F(Precise, IntegersAreExactWhileTheyFit) {
    Check({
        {"16777217", "16777217"},
        {"16777216 + 1", "16777217"},
        {"2^53 + 1", "9007199254740993"},
        {"2^64", "18446744073709551616"},
        {"2^64 + 1", "18446744073709551617"},
        {"2^70", "1.1805916207174113034e+21"},
        {"99999999999999999999 + 1", "1e+20"},
        {"12345678901234567890123", "1.234567890123456789e+22"},
        // 34 digits are kept exactly: the last one still counts.
        {"2^110 - 1298074214633706907132624082305023", "1"},
        {"3^70 - 2503155504993241601315571986085848", "1"},
        // A 35th digit is rounded away, half to even.
        {"12345678901234567890123456789012345 - 12345678901234567890123456789012340", "0"},
    });
}

TEST_F(Precise, QuotientsAreRoundedAndWrittenWithTwentyDigits) {
    Check({
        {"1/3", "0.33333333333333333333"},
        {"2/3", "0.66666666666666666667"},
        {"1/7", "0.14285714285714285714"},
        {"10/4", "2.5"},
        {"1/8", "0.125"},
        {"(1/3) * 3", "1"},
        {"(1/3) * 3 == 1", "0"},  // 34 nines
        {"10^-7", "1e-07"},
        {"0.0001", "0.0001"},
        {"0.00001", "1e-05"},
        {"123456789012345678901", "1.234567890123456789e+20"},
        // The 21st digit decides, half to even, on the exact value.
        {"0.123456789012345678905", "0.1234567890123456789"},
        {"0.123456789012345678915", "0.12345678901234567892"},
        {"0.1234567890123456789050001", "0.12345678901234567891"},
        {"99999999999999999999.5", "1e+20"},
    });
}

TEST_F(Precise, ZerosInfinitiesAndNaNsAreWrittenAsSinglePrecisionWritesThem) {
    // The same lines with single-precision numbers, written by the same rule of the pad.
    const char* lines[] = {"1/0",      "-1/0",          "0/0",        "1/(-0)",    "-0",
                           "0 * -5",   "(1/0) - (1/0)", "(1/0) * 0",  "(0/0) + 1", "-(0/0)",
                           "sqrt(-1)", "asin(2)",       "log(0)",     "log(-1)",   "1 % 0",
                           "-6 % 3",   "(-8)^(1/3)",    "0^-1",       "(-0)^-1",   "ceil(-0.5)",
                           "abs(0/0)", "1/(1/0)",       "floor(0/0)", "(1/0) % 2", "exp(1/0)"};
    KInterpreter single;
    single.RegisterBuiltins();
    for (const char* line : lines)
        EXPECT_EQ(Result(in, line), Result(single, line)) << line;
}

TEST_F(Precise, ExponentsBeyondTheRangeGiveInfinityOrZero) {
    Check({
        {"10^9999", "1e+9999"},
        {"10^9999 * 10", "inf"},
        {"-(10^9999) * 10", "-inf"},
        {"10^10000", "inf"},
        {"10^-9999", "1e-9999"},
        {"10^-9999 / 10", "0"},
        {"-(10^-9999) / 10", "-0"},
        {"10^99999999", "inf"},
        {"10^-99999999", "0"},
        {"1e99999999999999999999999", "inf"},
        {"0.5^99999999", "0"},
        {"exp(100000)", "inf"},
        {"exp(-100000)", "0"},
        {"sinh(-100000)", "-inf"},
        {"cosh(100000)", "inf"},
        {"tanh(100000)", "1"},
        {"(1/0) ^ 0", "1"},
        {"!(10^-9999)", "0"},  // not zero, though single precision has it 0
    });
}

TEST_F(Precise, RemainderHasTheSignOfTheDividend) {
    Check({
        {"7 % 3", "1"},
        {"-7 % 3", "-1"},
        {"7 % -3", "1"},
        {"-7 % -3", "-1"},
        {"7.5 % 2", "1.5"},
        {"1 % 0.1", "0"},
        {"0.3 % 0.1", "0"},
        {"-5.5 % 0.1", "-0"},
        {"2^64 % 10", "6"},
        {"(10^30 + 7) % 10", "7"},
        {"5 % (1/0)", "5"},
        // A quotient of more than 40 digits has no exact remainder here.
        {"10^50 % 7", "-nan"},
    });
}

TEST_F(Precise, FunctionsAreRoundedToTheirDigits) {
    Check({
        {"sqrt(2)", "1.4142135623730950488"},
        {"sqrt(16)", "4"},
        {"exp(1)", "2.7182818284590452354"},
        {"log(exp(2))", "2"},
        {"log10(1000)", "3"},
        {"atan(1) * 4", "3.1415926535897932385"},
        {"atan(1/0) * 2", "3.1415926535897932385"},
        {"sin(0)", "0"},
        {"cos(0)", "1"},
        {"sin(1)", "0.84147098480789650665"},
        {"floor(-1.5)", "-2"},
        {"ceil(-1.5)", "-1"},
        {"floor(2^64 + 0.5)", "18446744073709551616"},
        {"abs(-2.5)", "2.5"},
        {"neg(3)", "-3"},
        {"!0", "1"},
        {"!0.5", "0"},
        {"toupper(2.5)", "2.5"},
        {"sin('1')", "error: Invalid argument type at Op 1/2"},
    });
}

TEST_F(Precise, ComparisonsSeeEveryDigit) {
    Check({
        {"16777217 == 16777216", "0"},
        {"16777217 > 16777216", "1"},
        {"2^64 + 1 > 2^64", "1"},
        {"0.10000000000000000001 > 0.1", "1"},
        {"-0 == 0", "1"},
        {"-1 < 0", "1"},
        {"-2 < -1", "1"},
        {"(1/0) > 10^9999", "1"},
        {"(0/0) == (0/0)", "0"},
        {"(0/0) != (0/0)", "1"},
        {"(0/0) <= 1", "0"},
        {"min(16777217, 16777216)", "16777216"},
        {"max(0.1, 0.10000000000000000001)", "0.10000000000000000001"},
        {"(10^-9999) && 1", "1"},
        {"0 || 0", "0"},
    });
}

TEST_F(Precise, StringsBehaveAsWithSinglePrecision) {
    const char* lines[] = {"'ab' + 'cd'", "'ab' * 3",
                           "'ab' * 2.9",  "'ab' * -1",
                           "3 * 'ab'",    "'AB' + 'c'",
                           "1 + 'a'",     "find('hello', 'l')",
                           "find(1, 2)",  "toupper('abc1')",
                           "'B' == 'b'",  "'a' < 'B'",
                           "'a' - 1",     "contains('Hello', 'ELL')"};
    KInterpreter single;
    single.RegisterBuiltins();
    for (const char* line : lines)
        EXPECT_EQ(Result(in, line), Result(single, line)) << line;
    // The count of copies is the precise number truncated: single precision would make this 3.
    Check({{"'ab' * 2.99999999999", "'abab'"}});
}

TEST_F(Precise, VariablesKeepThePreciseValue) {
    Check({
        {"x = 0.1", "nothing"},
        {"x * 3 == 0.3", "1"},
        {"x += 0.2", "nothing"},
        {"x", "0.3"},
        {"y = 16777217", "nothing"},
        {"y + 1", "16777218"},
        {"z = 2^64", "nothing"},
        {"z -= 1", "nothing"},
        {"z *= 1", "nothing"},
        {"z", "18446744073709551615"},
        {"s = 'ab'", "nothing"},
        {"s *= 2.99999999999", "nothing"},
        {"s", "'abab'"},
        {"q",
         "error: Unknown variable q.4 vars:(x=0.300000) (y=16777217.000000) "
         "(z=18446744073709551615.000000) (s=abab)  at Op 0/1"},
    });
}

TEST_F(Precise, TheNumbersCanChangeBetweenLines) {
    Check({{"x = 16777217", "nothing"}});
    in.preciseNumbers = false;
    Check({{"x", "1.67772e+07"},
           {"x == 16777216", "1"},
           {"0.1 * 0.1 == 0.01", "0"},
           {"y = 0.1", "nothing"}});
    in.preciseNumbers = true;
    // A single-precision number reads as the shortest decimal that gives it back.
    Check({{"x", "16777217"}, {"x == 16777216", "0"}, {"y", "0.1"}, {"y * 3 == 0.3", "1"}});
}

}  // namespace
