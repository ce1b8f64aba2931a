// Precise numbers: lines run with the interpreter's preciseNumbers set -> what they leave, a
// number written as Enter writes it ("%.20g" of its decimal). Where the 20 digits written would
// hide the 34th, a row compares with == against the correctly rounded value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "tests/vm/LineResult.h"
#include "vm/KInterpreter.h"

namespace {

struct Row {
    const char* line;
    const char* result;
};

std::string Result(KInterpreter& in, const char* line) {
    return WrittenLineResult(in, line);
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
    // Rows read with usual precedence, where 1e-35 is one number.
    void CheckUsual(std::initializer_list<Row> rows) {
        in.usualPrecedence = true;
        Check(rows);
        in.usualPrecedence = false;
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
    // However many zeros follow the tie.
    const std::string tie = "0.12345678901234567890123456789012345" + std::string(120, '0') +
                            " == 0.1234567890123456789012345678901234";
    EXPECT_EQ(Result(in, tie.c_str()), "1");
}

TEST_F(Precise, IntegerPowersAreExactToTheThirtyFourthDigit) {
    Check({
        {"7^40 == 6366805760909027985741435139224001", "1"},
        // 35 digits: the last is rounded away.
        {"7^41 == 44567640326363195900190045974568010", "1"},
        {"1.1^30 == 17.449402268886407318558803753801", "1"},
        {"(-2)^63", "-9223372036854775808"},
        {"2^-3", "0.125"},
        {"0.5^-2", "4"},
    });
}

TEST_F(Precise, TiesAreRoundedToEven) {
    CheckUsual({
        // Quotients whose exact value lies on a tie at the 35th digit.
        {"9.76958555397851485553749281063344700e35 / 12 == 8.141321294982095712947910675527872e34",
         "1"},
        {"9.999999999999999999999999999999999 / 2 == 5", "1"},
        {"9.999999999999999999999999999999997 / 2 == 4.999999999999999999999999999999998", "1"},
        // Sums on a tie, and just beside it: every digit of the smaller operand counts.
        {"1 - 5e-35 == 1", "1"},
        {"1 - 5.000000000000000000000000000000001e-35 == 1", "0"},
        {"1 - 5.000000000000000000000000000000001e-35 == 0.9999999999999999999999999999999999",
         "1"},
        {"1 + 5e-34 == 1", "1"},
        {"1 + 5.000000000000000000000000000000001e-34 == 1.000000000000000000000000000000001", "1"},
        {"1 + 1.5e-33 == 1.000000000000000000000000000000002", "1"},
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
        {"10^6144", "1e+6144"},
        {"10^6144 * 10", "inf"},
        {"-(10^6144) * 10", "-inf"},
        {"10^6145", "inf"},
        {"1e9999 * 2", "inf"},
        {"9.5e9999", "inf"},
        // The largest finite value; one unit more in its last digit is beyond it.
        {"9.999999999999999999999999999999999e6144", "1e+6145"},
        {"9.999999999999999999999999999999999e6144 + 1e6111", "inf"},
        {"9.999999999999999999999999999999999e6144 + 1e6110 < 1/0", "1"},
        {"10^-6176", "1e-6176"},
        {"10^-6176 / 10", "0"},
        {"-(10^-6176) / 10", "-0"},
        {"10^-6176 / 2", "0"},  // the tie goes to the even 0
        {"10^-6176 * 0.6", "1e-6176"},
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
        {"!(10^-6176)", "0"},  // not zero, though single precision has it 0
    });
    CheckUsual({{"1e-6177", "0"}, {"-1e-6177", "-0"}, {"1e-6176 == 10^-6176", "1"}});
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
        // Quotients of any size: the remainder is exact.
        {"10^40 % 7", "4"},
        {"-(10^40) % 7", "-4"},
        {"1e40 % 7", "4"},
        {"10^50 % 7", "2"},
        {"1e6000 % 7", "1"},
        {"-1e6000 % 7", "-1"},
        {"2^200 % 3", "0"},  // of 2^200 rounded to 34 digits
        {"(2^64 + 1) % 2^32", "1"},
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
        // Where a library without a careful reduction, or a narrow range, shows.
        {"sin(1e22)", "-0.85220084976718880177"},
        {"exp(14149)", "6.8018092609788941255e+6144"},
        {"exp(14150)", "inf"},
        {"log(10^-6176)", "-14220.765534331226144"},
        {"log10(10^-6176)", "-6176"},
        {"sqrt(2) == 1.414213562373095048801688724209698", "1"},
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
        {"(1/0) > 10^6144", "1"},
        {"(0/0) == (0/0)", "0"},
        {"(0/0) != (0/0)", "1"},
        {"(0/0) <= 1", "0"},
        {"min(16777217, 16777216)", "16777216"},
        {"max(0.1, 0.10000000000000000001)", "0.10000000000000000001"},
        {"(10^-6176) && 1", "1"},
        {"0 || 0", "0"},
    });
}

// The text of a decimal that a double holds exactly (n / 2^k and n * 2^k, at most 34 digits) is
// what printf writes for the double: "%.20g" for Enter, "%f" for the variable dump.
TEST(PreciseText, WrittenAsPrintfWritesTheSameValue) {
    auto printed = [](const char* format, double x) {
        char text[512];
        std::snprintf(text, sizeof text, format, x);
        return std::string(text);
    };
    auto check = [&](double x) {
        const KDecimal d = PreciseOfText(printed("%.40e", x).c_str());
        char text[kPreciseTextMax];
        EXPECT_EQ(std::string(text, static_cast<size_t>(WritePreciseText(d, text))),
                  printed("%.20g", x))
            << printed("%.40e", x);
        EXPECT_EQ(PreciseFixedText(d), printed("%f", x)) << printed("%.40e", x);
    };
    for (double x : {0.0, -0.0, 1.0, 0.5, 1e-4, 1e-5, 123456.0, 999999.5, 0.125, -2.5, 1e20, 1e21,
                     0.0000005, 0.0000015, 1e15 + 0.5, 4503599627370497.0, 0x1p-100})
        check(x);
    std::mt19937_64 random(25);
    std::uniform_int_distribution<int64_t> mantissa(-(int64_t{1} << 40), int64_t{1} << 40);
    std::uniform_int_distribution<int> shift(-30, 40);
    for (int i = 0; i < 3000; ++i)
        check(std::ldexp(static_cast<double>(mantissa(random)), shift(random)));
    // Halves and other short binary fractions: the ties of every rule.
    for (int i = -2000; i <= 2000; ++i)
        check(i / 16.0);
}

TEST(PreciseText, ReadingTakesTheLongestNumberAtTheStart) {
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"  -12.5e3xyz", "-12500"},
        {"0.000", "0"},
        {".000", "0"},
        {"-.50x", "-0.5"},
        {"-0", "-0"},
        {"007.50", "7.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e", "1"},
        {"1e+", "1"},
        {"1d3", "1000"},
        {"1D-3", "0.001"},
        {"1.2.3", "1.2"},
        {".", "0"},
        {"-", "0"},
        {"abc", "0"},
        {"", "0"},
        {"0x1F", "0"},
        {"inf", "0"},
        {"1e-99999999999999999999", "0"},
    };
    for (const Case& c : cases) {
        char text[kPreciseTextMax];
        EXPECT_EQ(
            std::string(text, static_cast<size_t>(WritePreciseText(PreciseOfText(c.text), text))),
            c.written)
            << c.text;
    }
}

TEST(PreciseText, FixedAndTruncatedForms) {
    struct Case {
        const char* text;
        const char* fixed;  // "%f", as the variable dump writes it
    } cases[] = {
        {"0.0000005", "0.000000"},  // a tie goes to the even 0
        {"0.0000015", "0.000002"},
        {"0.00000050001", "0.000001"},
        {"-0.0000001", "-0.000000"},
        {"123.4567895", "123.456790"},
        {"1e-6176", "0.000000"},
        {"12345678901234567890123456789012345678", "12345678901234567890123456789012350000.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreciseFixedText(PreciseOfText(c.text)), c.fixed) << c.text;
    EXPECT_EQ(PreciseFixedText(PreciseOfText("1e6144")).size(), 6145u + 7u);
    EXPECT_EQ(PreciseFixedText(PreciseNaNAfter(0)), "-nan");

    struct Truncated {
        const char* text;
        bool fits;
        int64_t n;
    } truncated[] = {
        {"-9223372036854775808.9", true, INT64_MIN},
        {"9223372036854775807.9", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"1e19", false, 0},
        {"-0.99", true, 0},
    };
    for (const Truncated& t : truncated) {
        int64_t n = -1;
        EXPECT_EQ(PreciseTruncate(PreciseOfText(t.text), n), t.fits) << t.text;
        EXPECT_EQ(n, t.n) << t.text;
    }
    int64_t n = 0;
    EXPECT_FALSE(PreciseTruncate(
        PreciseArithmetic(KPreciseOp::Div, PreciseOfInteger(1), PreciseOfInteger(0)), n));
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
    Check({{"x = 16777217", "nothing"}, {"w = 0.1", "nothing"}});
    // A precise number reads as the single-precision number nearest to it.
    in.preciseNumbers = false;
    Check({{"x", "1.67772e+07"},
           {"x == 16777216", "1"},
           {"0.1 * 0.1 == 0.01", "0"},
           {"y = 0.1", "nothing"},
           {"w *= 3", "nothing"},
           {"q",
            "error: Unknown variable q.3 vars:(x=16777216.000000) (w=0.300000) (y=0.100000)  at "
            "Op 0/1"}});
    in.preciseNumbers = true;
    // A single-precision number reads as the shortest decimal that gives it back.
    Check({{"x", "16777217"}, {"x == 16777216", "0"}, {"y", "0.1"}, {"y * 3 == 0.3", "1"}});
}

}  // namespace
