// Number <-> text conversions, independent of the process's locale.
#include "vm/KNumber.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CLocale.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

KString NumberText(float n) {
    return KString::Format("%g", static_cast<double>(n));
}

float TextNumber(const char* s) {
    if (!s) return 0;
    while (IsCSpace(*s))
        ++s;
    const char* p = s;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    while (IsDigit(*p))
        ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p))
            ++p, ++digits;
    }
    if (digits == 0) return 0;
    const char* mantissaEnd = p;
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
