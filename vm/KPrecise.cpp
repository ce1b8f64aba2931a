// Precise numbers on Intel's Decimal Floating-Point Math Library, and the layout of their texts.
#include "vm/KPrecise.h"

// Debian builds the library in eight variants; libbidgcc000 passes numbers by value and the
// rounding mode and the status flags as arguments (no global state). These must match it.
#define DECIMAL_CALL_BY_REFERENCE 0
#define DECIMAL_GLOBAL_ROUNDING 0
#define DECIMAL_GLOBAL_EXCEPTION_FLAGS 0
#include <bid_conf.h>
#include <bid_functions.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/CLocale.h"

namespace {

constexpr _IDEC_round kHalfEven = BID_ROUNDING_TO_NEAREST;
// Significant digits of "%.20g".
constexpr int kWrittenDigits = 20;
// Decimals of "%f".
constexpr int kFixedDecimals = 6;

// Our decimal and the library's hold the same two words.
BID_UINT128 Bid(KDecimal x) {
    BID_UINT128 b;
    b.w[0] = x.low;
    b.w[1] = x.high;
    return b;
}

KDecimal Dec(BID_UINT128 b) {
    return KDecimal{b.w[0], b.w[1]};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The library's reading of a NUL-terminated number text.
KDecimal Read(char* text) {
    _IDEC_flags flags = 0;
    return Dec(bid128_from_string(text, kHalfEven, &flags));
}

// A finite number's magnitude as the library writes it ("-1234E-3"): the coefficient's digits
// times ten to the exponent.
struct KDigits {
    int count = 0;  // at least 1: a zero has the digit 0
    int exponent = 0;
    char digits[40];
};

KDigits DigitsOf(BID_UINT128 x) {
    char text[64];
    _IDEC_flags flags = 0;
    bid128_to_string(text, x, &flags);
    KDigits d;
    const char* p = text + 1;  // after the sign
    while (IsDigit(*p) && d.count < static_cast<int>(sizeof d.digits))
        d.digits[d.count++] = *p++;
    if (*p == 'E') ++p;
    if (*p == '+') ++p;
    std::from_chars(p, p + std::strlen(p), d.exponent);
    return d;
}

// The digits of x rounded, half to even, to the digit of 10^place, by the library's rounding to
// an integer of x scaled by 10^-place.
KDigits RoundedAt(BID_UINT128 x, int place) {
    _IDEC_flags flags = 0;
    const BID_UINT128 scaled = bid128_scalbn(x, -place, kHalfEven, &flags);
    KDigits d = DigitsOf(bid128_round_integral_nearest_even(scaled, &flags));
    d.exponent += place;
    return d;
}

// Results the library rounded, or that left the range.
constexpr _IDEC_flags kRounded = BID_INEXACT_EXCEPTION | BID_OVERFLOW_EXCEPTION |
                                 BID_UNDERFLOW_EXCEPTION | BID_INVALID_EXCEPTION;

// x^n by squaring, each step a product of the library; false when one of them was rounded. While
// x^n fits in 34 digits so does every power of x below it, so none is.
bool ExactPower(BID_UINT128 x, uint64_t n, BID_UINT128& out) {
    _IDEC_flags flags = 0;
    BID_UINT128 r = bid128_from_int32(1);
    for (;;) {
        if (n & 1) r = bid128_mul(r, x, kHalfEven, &flags);
        n >>= 1;
        if (n == 0 || (flags & kRounded)) break;
        x = bid128_mul(x, x, kHalfEven, &flags);
    }
    out = r;
    return !(flags & kRounded);
}

// x^y: exact for an integer y while the result fits in 34 digits. The library's pow is the
// fallback; for a negative y it takes the reciprocal of x^-y, which loses 10^-6176 (10^6176 is
// beyond the range), so an exact reciprocal of x is raised to -y first.
BID_UINT128 Power(BID_UINT128 x, BID_UINT128 y) {
    _IDEC_flags flags = 0;
    const int64_t n = bid128_to_int64_int(y, &flags);
    if (!(flags & BID_INVALID_EXCEPTION) && bid128_quiet_equal(bid128_from_int64(n), y, &flags)) {
        // The magnitude of n, also of the most negative n.
        const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        BID_UINT128 r;
        if (ExactPower(x, magnitude, r))
            return n < 0 ? bid128_div(bid128_from_int32(1), r, kHalfEven, &flags) : r;
        _IDEC_flags reciprocalFlags = 0;
        const BID_UINT128 reciprocal =
            bid128_div(bid128_from_int32(1), x, kHalfEven, &reciprocalFlags);
        if (n < 0 && !(reciprocalFlags & kRounded) && ExactPower(reciprocal, magnitude, r))
            return r;
    }
    return bid128_pow(x, y, kHalfEven, &flags);
}

char* WriteWord(char* p, const char* word) {
    for (; *word; ++word)
        *p++ = *word;
    return p;
}

// "e", the exponent's sign and at least two digits, as "%g" writes them.
char* WriteExponent(char* p, int exponent) {
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    if (exponent < 10) *p++ = '0';
    return std::to_chars(p, p + 8, exponent).ptr;
}

}  // namespace

KDecimal PreciseOfText(const char* s) {
    while (IsCSpace(*s))
        ++s;
    const char* p = s;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    for (; IsDigit(*p); ++p)
        ++digits;
    const char* point = *p == '.' ? p : nullptr;
    if (point)
        for (++p; IsDigit(*p); ++p)
            ++digits;
    if (digits == 0) return PreciseOfInteger(0);
    const char* end = p;
    // Zeros that end the fraction change nothing, and the library reads digits past its hundredth
    // as though they were not all zeros (a tie at the 35th digit would then round up).
    if (point)
        while (end > point + 2 && end[-1] == '0')
            --end;
    const char* exponent = nullptr;  // its sign and digits, when it has digits
    const char* exponentEnd = p;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            exponent = p + 1;
            for (exponentEnd = q; IsDigit(*exponentEnd); ++exponentEnd) {
            }
        }
    }
    // The library reads a whole text: the prefix, with e for the exponent's letter.
    std::string text(s, end);
    if (exponent) {
        text += 'e';
        text.append(exponent, exponentEnd);
    }
    return Read(text.data());
}

KDecimal PreciseOfSingle(float n) {
    char text[32];
    *std::to_chars(text, text + sizeof text - 1, n).ptr = 0;
    return Read(text);
}

KDecimal PreciseOfInteger(int64_t n) {
    return Dec(bid128_from_int64(n));
}

float SingleOfPrecise(KDecimal x) {
    _IDEC_flags flags = 0;
    return bid128_to_binary32(Bid(x), kHalfEven, &flags);
}

KDecimal PreciseArithmetic(KPreciseOp op, KDecimal a, KDecimal b) {
    _IDEC_flags flags = 0;
    const BID_UINT128 x = Bid(a), y = Bid(b);
    switch (op) {
        case KPreciseOp::Add:
            return Dec(bid128_add(x, y, kHalfEven, &flags));
        case KPreciseOp::Sub:
            return Dec(bid128_sub(x, y, kHalfEven, &flags));
        case KPreciseOp::Mul:
            return Dec(bid128_mul(x, y, kHalfEven, &flags));
        case KPreciseOp::Div:
            return Dec(bid128_div(x, y, kHalfEven, &flags));
        case KPreciseOp::Pow:
            return Dec(Power(x, y));
        case KPreciseOp::Mod:
            return Dec(bid128_fmod(x, y, &flags));
    }
    return PreciseNaNAfter(0);
}

KDecimal PreciseAbs(KDecimal x) {
    return Dec(bid128_abs(Bid(x)));
}

KDecimal PreciseNeg(KDecimal x) {
    return Dec(bid128_negate(Bid(x)));
}

KDecimal PreciseNot(KDecimal x) {
    return PreciseOfInteger(PreciseIsZero(x) ? 1 : 0);
}

namespace {

// A function of the library that rounds its result half to even, or one that rounds to an
// integer in the direction its name says.
template <BID_UINT128 (*function)(BID_UINT128, _IDEC_round, _IDEC_flags*)>
KDecimal Rounded(KDecimal x) {
    _IDEC_flags flags = 0;
    return Dec(function(Bid(x), kHalfEven, &flags));
}

template <BID_UINT128 (*function)(BID_UINT128, _IDEC_flags*)>
KDecimal Integral(KDecimal x) {
    _IDEC_flags flags = 0;
    return Dec(function(Bid(x), &flags));
}

}  // namespace

KDecimal PreciseSin(KDecimal x) {
    return Rounded<bid128_sin>(x);
}

KDecimal PreciseCos(KDecimal x) {
    return Rounded<bid128_cos>(x);
}

KDecimal PreciseTan(KDecimal x) {
    return Rounded<bid128_tan>(x);
}

KDecimal PreciseSinh(KDecimal x) {
    return Rounded<bid128_sinh>(x);
}

KDecimal PreciseCosh(KDecimal x) {
    return Rounded<bid128_cosh>(x);
}

KDecimal PreciseTanh(KDecimal x) {
    return Rounded<bid128_tanh>(x);
}

KDecimal PreciseAsin(KDecimal x) {
    return Rounded<bid128_asin>(x);
}

KDecimal PreciseAcos(KDecimal x) {
    return Rounded<bid128_acos>(x);
}

KDecimal PreciseAtan(KDecimal x) {
    return Rounded<bid128_atan>(x);
}

KDecimal PreciseSqrt(KDecimal x) {
    return Rounded<bid128_sqrt>(x);
}

KDecimal PreciseExp(KDecimal x) {
    return Rounded<bid128_exp>(x);
}

KDecimal PreciseLog(KDecimal x) {
    return Rounded<bid128_log>(x);
}

KDecimal PreciseLog10(KDecimal x) {
    return Rounded<bid128_log10>(x);
}

KDecimal PreciseFloor(KDecimal x) {
    return Integral<bid128_round_integral_negative>(x);
}

KDecimal PreciseCeil(KDecimal x) {
    return Integral<bid128_round_integral_positive>(x);
}

namespace {

// x rounded half away from zero at the digit of 10^-decimals, for a finite x.
BID_UINT128 RoundAway(BID_UINT128 x, int64_t decimals) {
    _IDEC_flags flags = 0;
    // A number with no digit past that one is itself (scaling it could leave the range). Below
    // the range of exponents every digit is past it; above it, none is.
    decimals = std::clamp<int64_t>(decimals, -7000, 7000);
    const int d = static_cast<int>(decimals);
    if (bid128_quantexp(x, &flags) >= -d) return x;
    const BID_UINT128 scaled = bid128_scalbn(x, d, kHalfEven, &flags);
    const BID_UINT128 rounded = bid128_round_integral_nearest_away(scaled, &flags);
    const BID_UINT128 r = bid128_scalbn(rounded, -d, kHalfEven, &flags);
    return bid128_isZero(r) ? bid128_from_int32(0) : r;
}

}  // namespace

KDecimal PreciseRound(KDecimal x, int64_t decimals) {
    const BID_UINT128 b = Bid(x);
    if (!bid128_isFinite(b)) return x;
    return Dec(RoundAway(b, decimals));
}

float SingleRound(float x, int64_t decimals) {
    if (!std::isfinite(x)) return x;
    _IDEC_flags flags = 0;
    const BID_UINT128 exact = binary32_to_bid128(x, kHalfEven, &flags);
    return bid128_to_binary32(RoundAway(exact, decimals), kHalfEven, &flags);
}

KDecimal PreciseNaNAfter(double single) {
    char word[] = "-nan";
    const bool negative = !std::isnan(single) || std::signbit(single);
    return Read(negative ? word : word + 1);
}

bool PreciseIsNaN(KDecimal x) {
    return bid128_isNaN(Bid(x)) != 0;
}

bool PreciseIsZero(KDecimal x) {
    return bid128_isZero(Bid(x)) != 0;
}

int PreciseOrder(KDecimal a, KDecimal b) {
    const BID_UINT128 x = Bid(a), y = Bid(b);
    if (bid128_isNaN(x) || bid128_isNaN(y)) return kPreciseUnordered;
    _IDEC_flags flags = 0;
    if (bid128_quiet_less(x, y, &flags)) return -1;
    return bid128_quiet_equal(x, y, &flags) ? 0 : 1;
}

bool PreciseTruncate(KDecimal x, int64_t& out) {
    _IDEC_flags flags = 0;
    const int64_t n = bid128_to_int64_int(Bid(x), &flags);
    out = 0;
    if (flags & BID_INVALID_EXCEPTION) return false;
    out = n;
    return true;
}

int32_t PreciseTruncToInt32(KDecimal x) {
    if (PreciseIsNaN(x)) return 0;
    int64_t n = 0;
    if (!PreciseTruncate(x, n)) return bid128_isSigned(Bid(x)) ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

namespace {

// printf's "%.<digits>g" of x's exact value.
int WriteDigits(KDecimal value, int digits, char* out) {
    const BID_UINT128 x = Bid(value);
    char* p = out;
    if (bid128_isSigned(x)) *p++ = '-';
    if (bid128_isNaN(x)) return static_cast<int>(WriteWord(p, "nan") - out);
    if (bid128_isInf(x)) return static_cast<int>(WriteWord(p, "inf") - out);
    if (bid128_isZero(x)) return static_cast<int>(WriteWord(p, "0") - out);
    // Rounded at the last digit written, counted from the first (a value of fewer digits is left
    // as it is).
    _IDEC_flags flags = 0;
    KDigits d = RoundedAt(x, bid128_ilogb(x, &flags) - (digits - 1));
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
        ++d.exponent;
    }
    const int leading = d.exponent + d.count - 1;  // the power of ten of the first digit
    if (leading < -4 || leading >= digits) {
        *p++ = d.digits[0];
        if (d.count > 1) {
            *p++ = '.';
            p = std::copy(d.digits + 1, d.digits + d.count, p);
        }
        p = WriteExponent(p, leading);
    } else if (leading >= 0) {
        for (int i = 0; i <= leading; ++i)
            *p++ = i < d.count ? d.digits[i] : '0';
        if (d.count > leading + 1) {
            *p++ = '.';
            p = std::copy(d.digits + leading + 1, d.digits + d.count, p);
        }
    } else {
        p = WriteWord(p, "0.");
        p = std::fill_n(p, -leading - 1, '0');
        p = std::copy(d.digits, d.digits + d.count, p);
    }
    return static_cast<int>(p - out);
}

}  // namespace

int WritePreciseText(KDecimal x, char* out) {
    return WriteDigits(x, kWrittenDigits, out);
}

int WritePreciseAllDigits(KDecimal x, char* out) {
    return WriteDigits(x, 34, out);
}

std::string PreciseFixedText(KDecimal value) {
    const BID_UINT128 x = Bid(value);
    std::string text = bid128_isSigned(x) ? "-" : "";
    if (bid128_isNaN(x)) return text + "nan";
    if (bid128_isInf(x)) return text + "inf";
    KDigits d = DigitsOf(x);
    if (d.exponent < -kFixedDecimals) d = RoundedAt(x, -kFixedDecimals);
    // The digits before the point: all of them and the exponent's zeros, or those above it.
    const int fraction = std::max(-d.exponent, 0);  // digits of the coefficient after the point
    if (d.count > fraction) {
        text.append(d.digits, static_cast<size_t>(d.count - fraction));
        text.append(static_cast<size_t>(std::max(d.exponent, 0)), '0');
    } else {
        text += '0';
    }
    text += '.';
    text.append(static_cast<size_t>(std::max(fraction - d.count, 0)), '0');
    const int shown = std::min(fraction, d.count);
    text.append(d.digits + d.count - shown, static_cast<size_t>(shown));
    text.append(static_cast<size_t>(kFixedDecimals - fraction), '0');
    return text;
}
