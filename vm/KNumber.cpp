// Number <-> text conversions, independent of the process's locale.
#include "vm/KNumber.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CLocale.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

namespace {

constexpr uint64_t kMillion = 1000000;

// 10^k, k from 0 to 19.
constexpr uint64_t kTens[] = {1,
                              10,
                              100,
                              1000,
                              10000,
                              100000,
                              1000000,
                              10000000,
                              100000000,
                              1000000000,
                              10000000000,
                              100000000000,
                              1000000000000,
                              10000000000000,
                              100000000000000,
                              1000000000000000,
                              10000000000000000,
                              100000000000000000,
                              1000000000000000000,
                              10000000000000000000u};

// whole + rest/unit rounded to the nearest integer, a tie to the even one (rest < unit): how
// "%g" rounds the exact value.
uint64_t Rounded(uint64_t whole, uint64_t rest, uint64_t unit) {
    const uint64_t half = unit / 2;  // unit is even or 1 (then rest is 0)
    return whole + (rest > half || (rest == half && unit > 1 && (whole & 1) != 0) ? 1 : 0);
}

// The positive finite x = m * 2^e2 rounded to six significant digits: digits (100000 to 999999)
// and the power of ten of the first one, so that x is about digits * 10^(exponent - 5). False
// when the exact arithmetic would not fit in 64 bits (magnitudes below 1e-6 or from 2^64 on);
// the caller then asks the library.
bool SixDigits(uint32_t m, int e2, uint32_t& digits, int& exponent) {
    const int log2 = e2 + 31 - std::countl_zero(m);  // floor(log2(x))
    // floor(log2 * log10(2)): the power of ten of x, or one less.
    int x = static_cast<int>((static_cast<int64_t>(log2) * 78913) >> 18);
    for (;;) {
        // digits = m * 2^e2 * 10^s = n / unit, rounded; m < 2^24.
        const int s = 5 - x;
        uint64_t whole, rest, unit;
        if (s >= 0) {
            // A power of two below: the division is a shift. (e2 < 0 here, as x < 10^6 < 2^23.)
            if (s > 11 || e2 >= 0 || e2 <= -64) return false;  // n < 2^24 * 10^11 < 2^61
            const uint64_t n = m * kTens[s];
            unit = uint64_t{1} << -e2;
            whole = n >> -e2;
            rest = n & (unit - 1);
        } else {
            if (e2 > 40) return false;  // n < 2^64
            const uint64_t n = e2 >= 0 ? uint64_t{m} << e2 : m;
            unit = e2 >= 0 ? kTens[-s] : kTens[-s] << -e2;  // 10^(-s) <= x / 10^5 < 2^64 / 2^-e2
            whole = n / unit;
            rest = n - whole * unit;
        }
        if (whole >= kMillion) {  // the estimate was one too low
            ++x;
            continue;
        }
        uint64_t q = Rounded(whole, rest, unit);
        if (q == kMillion) {  // 999999.5 and up round to the next power of ten
            q = kMillion / 10;
            ++x;
        }
        digits = static_cast<uint32_t>(q);
        exponent = x;
        return true;
    }
}

// Writes "%g" of the value that digits and exponent stand for (see SixDigits); gives the end.
char* WriteSixDigits(char* out, uint32_t digits, int exponent) {
    char d[6];
    for (int i = 5; i >= 0; --i, digits /= 10)
        d[i] = static_cast<char>('0' + digits % 10);
    int last = 5;  // trailing zeros after the point are not written
    const bool scientific = exponent < -4 || exponent >= 6;
    const int point = scientific ? 0 : exponent;  // the digit before the point, -1 for none
    while (last > std::max(point, 0) && d[last] == '0')
        --last;
    if (scientific || point >= 0) {
        for (int i = 0; i <= last; ++i) {
            *out++ = d[i];
            if (i == point && i < last) *out++ = '.';
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = point; i < -1; ++i)
            *out++ = '0';
        for (int i = 0; i <= last; ++i)
            *out++ = d[i];
    }
    if (scientific) {
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int e = std::abs(exponent);
        if (e >= 10)
            *out++ = static_cast<char>('0' + e / 10);
        else
            *out++ = '0';
        *out++ = static_cast<char>('0' + e % 10);
    }
    return out;
}

}  // namespace

// "%g" of a float: its exact value rounded to six digits in integers, which is what printf
// does, without the parsing of a format string and the multi-precision arithmetic of a general
// conversion: most pad lines end here, so it counts. Zeros, infinities, NaN and the tiniest
// magnitudes go to std::to_chars, whose general format with precision 6 is defined as "%g".
int WriteNumberText(float n, char* out) {
    uint32_t bits;
    std::memcpy(&bits, &n, sizeof bits);
    const uint32_t fraction = bits & 0x7FFFFF, biased = (bits >> 23) & 0xFF;
    uint32_t digits = 0;
    int exponent = 0;
    if (biased != 0xFF && (biased != 0 || fraction != 0)) {
        const uint32_t m = biased == 0 ? fraction : fraction | 0x800000;
        const int e2 = biased == 0 ? -149 : static_cast<int>(biased) - 150;
        if (SixDigits(m, e2, digits, exponent)) {
            char* p = out;
            if (bits >> 31) *p++ = '-';
            return static_cast<int>(WriteSixDigits(p, digits, exponent) - out);
        }
    }
    const std::to_chars_result r = std::to_chars(out, out + kNumberTextMax, static_cast<double>(n),
                                                 std::chars_format::general, 6);
    return static_cast<int>(r.ptr - out);
}

KString NumberText(float n) {
    char text[kNumberTextMax];
    return KString(text, WriteNumberText(n, text));
}

float TextNumber(const char* s) {
    if (!s) return 0;
    while (IsCSpace(*s))
        ++s;
    const char* p = s;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // The digits are gathered into one integer on the way, for the common case below.
    int digits = 0, after = 0;  // after: digits after the point
    int64_t whole = 0;
    for (; IsDigit(*p); ++p, ++digits)
        if (digits < 18) whole = whole * 10 + (*p - '0');
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p, ++digits, ++after)
            if (digits < 18) whole = whole * 10 + (*p - '0');
    }
    if (digits == 0) return 0;
    const char* mantissaEnd = p;
    // A number as typed, without an exponent: when all its digits form an integer below
    // 10^15 and at most 22 of them follow the point, that integer and the power of ten are
    // exact doubles and the one division rounds correctly, so this is the very double strtod
    // gives, without strtod.
    if (*p != 'e' && *p != 'E' && *p != 'd' && *p != 'D' && digits <= 15 && after <= 22) {
        double d = static_cast<double>(whole);
        if (after > 0) d /= kPowersOfTen[after];
        // Below 10^15, far inside the float range: RoundToSingle is the plain conversion.
        return static_cast<float>(negative ? -d : d);
    }
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    // Only the accepted prefix is converted, with d and D read as e.
    const size_t n = static_cast<size_t>(p - s);
    char small[64];
    std::string large;
    char* prefix = small;
    if (n >= sizeof small) {
        large.resize(n);
        prefix = large.data();
    }
    std::memcpy(prefix, s, n);
    prefix[n] = 0;
    if (p != mantissaEnd) prefix[mantissaEnd - s] = 'e';
    return RoundToSingle(strtod_l(prefix, nullptr, CLocale()));
}

float RoundToSingle(double d) {
    if (std::isnan(d)) return static_cast<float>(d);
    // Values past the largest float round to it only within half a unit of its last
    // place; beyond that (and for infinities) the result is an infinity.
    const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (d >= limit) return HUGE_VALF;
    if (d <= -limit) return -HUGE_VALF;
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

int32_t TruncToInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}
