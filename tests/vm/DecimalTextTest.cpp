// Decimal digit strings: reading, rounding half to even, and the written forms, checked against
// the C library's printf on the exact values of doubles.
#include "vm/KDecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// The result of ReadDecimalValue is dropped here, so a mistyped test number goes unnoticed; the
// reading test below checks that result itself.
KDecimalDigits Read(const char* s) {
    KDecimalDigits d;
    ReadDecimalValue(s, d);
    return d;
}

// The writers return the length they wrote, and the string is built from it, so no terminator is
// relied on.
std::string Decimal(const KDecimalDigits& d) {
    char text[kDecimalTextMax];
    return std::string(text, static_cast<size_t>(WriteDecimal(d, text)));
}

std::string General(const KDecimalDigits& d, int precision) {
    char text[kDecimalTextMax];
    return std::string(text, static_cast<size_t>(WriteGeneral(d, precision, text)));
}

// 4096 bytes leave ample room: "%.800e" needs a little over 800 characters and "%f" of the largest
// double about 317. A longer text would be cut by snprintf, not overflow.
std::string Printf(const char* format, double x) {
    char text[4096];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

// The written forms of a double's exact value (printf's "%.800e" writes all its digits) are
// what printf writes for the double; "%f" too while the value has no more digits before the
// point than are kept.
void ExpectAsPrintf(double x) {
    // A double has at most 767 significant digits, so 801 of them hold its value exactly and d
    // starts without a rounding of its own.
    const KDecimalDigits d = Read(Printf("%.800e", x).c_str());
    EXPECT_EQ(General(d, 20), Printf("%.20g", x)) << Printf("%.800e", x);
    EXPECT_EQ(General(d, 6), Printf("%g", x)) << Printf("%.800e", x);
    if (std::fabs(x) < 1e70) {
        EXPECT_EQ(WriteFixed(d, 6), Printf("%f", x)) << Printf("%.800e", x);
    }
    int64_t truncated = 0;
    // 9.2e18 lies just under 2^63 (about 9.223e18), which keeps the cast to int64_t below defined.
    // An edge value between the two would fit an int64_t and yet be expected not to.
    const bool fits = std::fabs(x) < 9.2e18;
    EXPECT_EQ(TruncateDecimal(d, truncated), fits) << x;
    if (fits) {
        EXPECT_EQ(truncated, static_cast<int64_t>(x)) << x;
    }
}

TEST(DecimalText, WrittenAsPrintfWritesTheSameValue) {
    // Several edges sit where "%g" changes notation: 1e-4 is written plainly and 1e-5 with an
    // exponent, while 999999.5 rounds at six digits to 1e+06. Near 9.2e18 doubles are 1024 apart,
    // so 2048 is two steps inside the limit.
    const double edges[] = {0.0,           -0.0,
                            1.0,           0.5,
                            1e-5,          1e-4,
                            123456.0,      1e6,
                            999999.5,      0.125,
                            2.5,           -2.5,
                            1e20,          1e21,
                            1e-300,        5e-324,
                            1.7e308,       0.0000005,
                            0.0000015,     9.9999995,
                            1e15 + 0.5,    4503599627370497.0,
                            9.2e18 - 2048, -9.2e18 + 2048};
    for (double x : edges)
        ExpectAsPrintf(x);
    // The seed is fixed, so a failing value comes back on the next run. Magnitudes stay below 10 *
    // 2^80, about 1.2e25, so these values take the "%f" check too.
    std::mt19937_64 random(25);
    std::uniform_int_distribution<int> exponent(-80, 80);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    for (int i = 0; i < 2000; ++i)
        ExpectAsPrintf(std::ldexp(mantissa(random), exponent(random)));
    // Halves and other short binary fractions: the ties of every rule.
    for (int i = -2000; i <= 2000; ++i)
        ExpectAsPrintf(i / 16.0);
}

// An exponent mark without digits is left unread, so "1e+" gives 1, and 'd' marks an exponent as
// 'e' does. In the last row the leading zeros must move the exponent and not use up the kept
// digits.
TEST(DecimalText, ReadingTakesTheLongestNumberAtTheStart) {
    struct Case {
        const char* text;
        bool number;
        const char* decimal;  // as WriteDecimal writes what was read
    } cases[] = {
        {"  -12.5e3xyz", true, "-1.25e4"},
        {"0.000", true, "0"},
        {"-0", true, "-0"},
        {"007.50", true, "7.5"},
        {".5", true, "5e-1"},
        {"5.", true, "5"},
        {"1e", true, "1"},
        {"1e+", true, "1"},
        {"1d3", true, "1e3"},
        {"1E-3", true, "1e-3"},
        {"1.2.3", true, "1.2"},
        {".", false, "0"},
        {"-", false, "0"},
        {"abc", false, "0"},
        {"", false, "0"},
        {"inf", true, "inf"},
        {"-nan", true, "-nan"},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         true, "1e-84"},
    };
    for (const Case& c : cases) {
        KDecimalDigits d;
        EXPECT_EQ(ReadDecimalValue(c.text, d), c.number) << c.text;
        // Checked for failed reads as well: they must leave a plain 0 without a sign, even for
        // "-".
        EXPECT_EQ(Decimal(d), c.decimal) << c.text;
    }
    KDecimalDigits d;
    EXPECT_FALSE(ReadDecimal("inf", d));  // the special words are only the values' own texts
}

// The count is of significant digits, not decimals. 0.125 to two digits is a tie and keeps the
// even 2, while 0.135 goes up to the even 4. In 9.995 the carry runs through all the nines and
// moves the exponent, giving 1e1.
TEST(DecimalText, RoundingIsHalfToEvenOnEveryDigit) {
    struct Case {
        const char* text;
        int digits;
        const char* rounded;
    } cases[] = {
        {"0.125", 2, "1.2e-1"},
        {"0.135", 2, "1.4e-1"},
        {"0.1250000000001", 2, "1.3e-1"},
        {"9.995", 3, "1e1"},
        {"-9.995", 3, "-1e1"},
        {"123456", 3, "1.23e5"},
        {"99999", 4, "1e5"},
        // Digits past the kept ones still decide, however far they are.
        {"1.50000000000000000000000000000000000000000000000000000000000000000000000000000001", 1,
         "2"},
        {"2.5000000000000000000000000000000000000000000000000000000000000000000000000000000", 1,
         "2"},
    };
    for (const Case& c : cases) {
        KDecimalDigits d = Read(c.text);
        RoundDecimal(d, c.digits);
        EXPECT_EQ(Decimal(d), c.rounded) << c.text;
    }
}

// The limit applies to the exponent of the first digit, with 9999 and -9999 still inside. The sign
// survives on both sides, a zero stays zero whatever exponent was typed, and exponents too long
// for a 64-bit integer must not wrap around.
TEST(DecimalText, ExponentsBeyondTheLimitGiveInfinityOrZero) {
    struct Case {
        const char* text;
        const char* limited;
    } cases[] = {
        {"9.99e9999", "9.99e9999"},
        {"1e10000", "inf"},
        {"-1e10000", "-inf"},
        {"1e-9999", "1e-9999"},
        {"1e-10000", "0"},
        {"-1e-10000", "-0"},
        {"1e99999999999999999999999", "inf"},
        {"1e-99999999999999999999999", "0"},
        {"0e99999", "0"},
    };
    for (const Case& c : cases) {
        KDecimalDigits d = Read(c.text);
        LimitDecimal(d);
        EXPECT_EQ(Decimal(d), c.limited) << c.text;
    }
}

TEST(DecimalText, FixedAndTruncatedForms) {
    // 1e9999 has 10000 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(WriteFixed(Read("1e9999"), 6).size(), 10000u + 7u);
    EXPECT_EQ(WriteFixed(Read("-nan"), 6), "-nan");
    EXPECT_EQ(WriteFixed(Read("0.0000005"), 6), "0.000000");  // a tie goes to the even 0
    EXPECT_EQ(WriteFixed(Read("0.00000050001"), 6), "0.000001");
    // A negative value that rounds to zero keeps its sign, as with printf.
    EXPECT_EQ(WriteFixed(Read("-0.0000001"), 6), "-0.000000");
    int64_t n = 0;
    // The fraction is dropped toward zero before the range counts, so this lands exactly on
    // INT64_MIN.
    EXPECT_TRUE(TruncateDecimal(Read("-9223372036854775808.9"), n));
    EXPECT_EQ(n, INT64_MIN);
    // This is 2^63, one more than INT64_MAX.
    EXPECT_FALSE(TruncateDecimal(Read("9223372036854775808"), n));
    EXPECT_FALSE(TruncateDecimal(Read("1e19"), n));
    EXPECT_FALSE(TruncateDecimal(Read("inf"), n));
    EXPECT_TRUE(TruncateDecimal(Read("-0.99"), n));
    EXPECT_EQ(n, 0);
}

}  // namespace
