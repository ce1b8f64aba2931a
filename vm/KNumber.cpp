// Number <-> text conversions, independent of the process's locale.
#include "vm/KNumber.h"

#include <algorithm>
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

// "%g" of the value widened to double: std::to_chars's general format with precision 6 is
// defined as printf's "%g", and needs neither a format string nor the locale.
int WriteNumberText(float n, char* out) {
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
