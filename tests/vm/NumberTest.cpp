// Number <-> text rules and the guarded conversions.
#include "vm/KNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(Number, TextOfANumber) {
    struct Case {
        float n;
        const char* text;
    } cases[] = {
        {0.3f, "0.3"},
        {1.0f / 3, "0.333333"},
        {100000, "100000"},
        {1000000, "1e+06"},
        {2.5f, "2.5"},
        {0.0001f, "0.0001"},
        {0.00001f, "1e-05"},
        {-0.0f, "-0"},
        {123456, "123456"},
        {1234567, "1.23457e+06"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (auto c : cases)
        EXPECT_STREQ(NumberText(c.n).CStr(), c.text) << c.text;
}

// The text of a number is "%g" of it widened to double, for every kind of float: a sample
// spread over all bit patterns, and the values at the edges of the notation.
TEST(Number, TextIsPrintfGForEveryFloat) {
    auto same = [](float f) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", static_cast<double>(f));
        return NumberText(f).Compare(expected) == 0;
    };
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 65521) {
        const uint32_t b = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &b, sizeof f);
        ASSERT_TRUE(same(f)) << bits;
    }
    // Exact ties at the sixth digit (round to even), the edges of the integer arithmetic
    // (1e-6, 2^23, 2^64) and the special values.
    for (float f :
         {0.0f, -0.0f, 999999.5f, 9999995.0f, 1234565.0f, 1234575.0f, 0.0001f, 0.00001f, 1e-6f,
          9.99999e-7f, 8388608.0f, 16777215.0f, 1.8446744e19f, 1.8446746e19f, 1e-45f, 3.4028235e38f,
          std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
          -std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(same(f)) << f;
    // Around every power of ten, where the first digit moves and rounding carries over.
    for (int k = -45; k <= 38; ++k) {
        const float p = std::pow(10.0f, static_cast<float>(k));
        float f = std::nextafter(p, 0.0f);
        for (int i = 0; i < 5; ++i, f = std::nextafter(f, INFINITY)) {
            EXPECT_TRUE(same(f)) << f;
            EXPECT_TRUE(same(-f)) << -f;
        }
        EXPECT_TRUE(same(p * 0.9999995f)) << k;
    }
}

// A number as typed is read as strtod reads its accepted prefix: the common short forms are
// read without strtod, so they are checked against it here.
TEST(Number, ShortNumbersReadAsStrtodReadsThem) {
    auto same = [](const std::string& text) {
        const float expected = RoundToSingle(std::strtod(text.c_str(), nullptr));
        const float got = TextNumber(text.c_str());
        return std::memcmp(&expected, &got, sizeof got) == 0;
    };
    uint32_t state = 1;
    auto next = [&state]() { return state = state * 1103515245u + 12345u; };
    for (int i = 0; i < 200000; ++i) {
        std::string text = (next() >> 16) % 4 == 0 ? "-" : "";
        const int whole = static_cast<int>((next() >> 16) % 12),
                  frac = static_cast<int>((next() >> 16) % 14);
        for (int d = 0; d < whole; ++d)
            text += static_cast<char>('0' + (next() >> 16) % 10);
        if (frac > 0) text += '.';
        for (int d = 1; d < frac; ++d)
            text += static_cast<char>('0' + (next() >> 16) % 10);
        if (text.find_first_of("0123456789") == std::string::npos) continue;
        ASSERT_TRUE(same(text)) << text;
    }
    for (const char* text :
         {"0.1", "0.30000001192092896", "16777217", "16777216.5", "999999999999999",
          "9999999999999999", "0.0000000000000000000001", "340282356779733661637539395458142568448",
          "-0", "-0.0", "000000000000000000001.5",
          ".000000000000000000000000000000000000000000001"})
        EXPECT_TRUE(same(text)) << text;
}

TEST(Number, NumberOfAText) {
    struct Case {
        const char* text;
        float n;
    } cases[] = {
        {"2.5", 2.5f},    {".5", 0.5f},
        {"5.", 5.0f},     {"2x", 2.0f},
        {"1.2.3", 1.2f},  {"1e", 1.0f},
        {"1e3", 1000.0f}, {"1E+2", 100.0f},
        {"1d3", 1000.0f}, {"1D-1", 0.1f},
        {"0x1F", 0.0f},   {"inf", 0.0f},
        {"nan", 0.0f},    {"", 0.0f},
        {"abc", 0.0f},    {" \t-7.25xyz", -7.25f},
        {"+3", 3.0f},     {"-", 0.0f},
        {".", 0.0f},      {"e5", 0.0f},
        {"12abc", 12.0f}, {"16777217", 16777216.0f},
        {"1e-50", 0.0f},
    };
    for (auto c : cases)
        EXPECT_EQ(TextNumber(c.text), c.n) << c.text;
    EXPECT_TRUE(std::isinf(TextNumber("1e39")));
    EXPECT_TRUE(std::isinf(TextNumber("-1e999999999")));
    EXPECT_EQ(TextNumber(nullptr), 0.0f);
}

TEST(Number, DecimalPointIgnoresTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // The test command's dependency script provides the locale (scripts/deps.sh test).
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "no German locale";
    EXPECT_EQ(TextNumber("2.5"), 2.5f);
    EXPECT_STREQ(NumberText(2.5f).CStr(), "2.5");
    EXPECT_STREQ(KString::Format("%f", 0.5).CStr(), "0.500000");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Number, GuardedConversions) {
    const double nan = std::nan("");
    EXPECT_TRUE(std::isnan(RoundToSingle(nan)));
    EXPECT_EQ(RoundToSingle(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToSingle(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToSingle(3.4028235e38), std::numeric_limits<float>::max());
    EXPECT_EQ(RoundToSingle(0.1), 0.1f);

    EXPECT_EQ(TruncToInt32(nan), 0);
    EXPECT_EQ(TruncToInt32(1e20), INT32_MAX);
    EXPECT_EQ(TruncToInt32(-1e20), INT32_MIN);
    EXPECT_EQ(TruncToInt32(-3.9), -3);
}

}  // namespace
