// Precise numbers: their texts, and their arithmetic through Boost.Multiprecision.
//
// Texts are read and written by the digit rules of KDecimalText; the library sees a number
// only for arithmetic, read from the decimal's text and written back with 34 digits.
#include "vm/KPrecise.h"

// The library's limits of long double are made at start-up; valgrind, under which the
// benchmarks count instructions, computes long double as double, and making the largest one
// then never ends. The library takes the limits from double with this.
#define BOOST_MATH_NO_LONG_DOUBLE_MATH_FUNCTIONS
#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "vm/KDecimalText.h"
#include "vm/KNumber.h"

namespace {

namespace mp = boost::multiprecision;

// The working numbers: 40 digits asked for, which the library holds in 64 (eight limbs of
// eight), so that results rounded to 34 digits are exact while they fit.
using KWork = mp::number<mp::cpp_dec_float<40>, mp::et_off>;
// Remainders are exact with a quotient of up to kModQuotientDigits digits: its product with a
// divisor of 34 digits fits the 104 digits of this type.
using KWide = mp::number<mp::cpp_dec_float<96>, mp::et_off>;
constexpr int64_t kModQuotientDigits = 40;

// e^x beyond 10^+-9999 from here on: exp, sinh and cosh have their result without computing it.
constexpr double kExpLimit = 23100;  // ln(10^10000) is 23025.85...
// Trigonometric arguments past this many digits before the point have lost the digits that
// would place them within a turn: their sine, cosine and tangent are NaN.
constexpr int64_t kTurnDigits = 24;

KDecimalDigits DigitsOf(const KPreciseNumber& x) {
    KDecimalDigits d;
    if (x.text.Length() > 0) {
        ReadDecimalValue(x.text.CStr(), d);
    } else {
        char text[48];
        const auto r = std::to_chars(text, text + sizeof text - 1, x.number);
        *r.ptr = 0;
        ReadDecimalValue(text, d);
    }
    RoundDecimal(d, kPreciseDigits);
    LimitDecimal(d);
    return d;
}

// The single-precision number nearest to d, whose text is text (n bytes).
float SingleOf(const KDecimalDigits& d, const char* text, int n) {
    if (d.kind == KDecimalDigits::Infinite) return d.negative ? -HUGE_VALF : HUGE_VALF;
    if (d.kind == KDecimalDigits::NotANumber)
        return std::copysign(std::numeric_limits<float>::quiet_NaN(), d.negative ? -1.0f : 1.0f);
    float f = 0;
    // from_chars rounds correctly, and leaves f alone beyond the range of float.
    if (std::from_chars(text, text + n, f).ec == std::errc::result_out_of_range) {
        const bool huge = d.exponent > 0;
        f = huge ? HUGE_VALF : 0.0f;
    }
    return d.negative ? -std::fabs(f) : f;
}

KPreciseNumber Make(const KDecimalDigits& d) {
    char text[kDecimalTextMax];
    const int n = WriteDecimal(d, text);
    return KPreciseNumber{KString(text, n), SingleOf(d, text, n)};
}

KDecimalDigits Special(KDecimalDigits::Kind kind, bool negative) {
    KDecimalDigits d;
    d.kind = kind;
    d.negative = negative;
    return d;
}

// A NaN made by the operation: signed as single precision signs it, when it made one too.
KPreciseNumber NotANumber(double single) {
    return Make(Special(KDecimalDigits::NotANumber, !std::isnan(single) || std::signbit(single)));
}

// The single-precision result itself, for operations whose result it gives exactly.
KPreciseNumber FromSingle(double single) {
    KPreciseNumber x;
    x.number = RoundToSingle(single);
    return Make(DigitsOf(x));
}

uint64_t DigitsValue(const char* digits, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + static_cast<uint64_t>(digits[i] - '0');
    return v;
}

// Multiplies n by 10^power, exactly: the library multiplies and divides by a number below
// 10^8 in one pass over its limbs, and a power of ten divides its limbs' base.
template <class Number>
void Scale(Number& n, int64_t power) {
    constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    if (power >= 0 && power < 8) {
        if (power > 0) n *= kPowers[power];
    } else if (power < 0 && power > -8) {
        n /= kPowers[-power];
    } else {
        n *= Number(1.0, static_cast<typename Number::backend_type::exponent_type>(power));
    }
}

template <class Number>
Number NumberOf(const KDecimalDigits& d) {
    if (d.kind == KDecimalDigits::NotANumber) return std::numeric_limits<Number>::quiet_NaN();
    if (d.kind == KDecimalDigits::Infinite) {
        const Number inf = std::numeric_limits<Number>::infinity();
        return d.negative ? Number(-inf) : inf;
    }
    if (d.count == 0) return Number(0);
    if (d.count > kPreciseDigits) {
        // "-0.<digits>e<exponent + 1>": the library reads it exactly.
        char text[kDecimalTextMax + 32];
        char* p = text;
        if (d.negative) *p++ = '-';
        *p++ = '0';
        *p++ = '.';
        std::memcpy(p, d.digits, static_cast<size_t>(d.count));
        p += d.count;
        *p++ = 'e';
        p = std::to_chars(p, text + sizeof text - 1, d.exponent + 1).ptr;
        *p = 0;
        return Number(text);
    }
    // The digits as an integer, made of two machine integers, then placed by a power of ten:
    // what the library's reading of the text gives, without its text handling.
    const int high = std::min(d.count, 17);
    Number n(DigitsValue(d.digits, high));
    if (d.count > high) {
        Scale(n, d.count - high);
        n += Number(DigitsValue(d.digits + high, d.count - high));
    }
    Scale(n, d.exponent - d.count + 1);
    return d.negative ? Number(-n) : n;
}

KWork WorkOf(const KDecimalDigits& d) {
    return NumberOf<KWork>(d);
}

// The digits of a finite, non-zero w: 34 of them, the next one, and whether any after it are
// not 0; read as machine integers from w brought to 17 digits before the point, the digits
// being taken off as they are read (all exact).
template <class Number>
void DigitsOfNumber(const Number& w, KDecimalDigits& d) {
    d = KDecimalDigits();
    d.negative = w < 0;
    Number y = d.negative ? Number(-w) : w;
    int64_t exponent = y.backend().order();
    Scale(y, 16 - exponent);
    // Should the order be one off, the first digits say so.
    if (y >= Number(100000000000000000ull)) {
        Scale(y, -1);
        ++exponent;
    } else if (y < Number(10000000000000000ull)) {
        Scale(y, 1);
        --exponent;
    }
    d.exponent = exponent;
    auto take = [&d, &y](int digits) {
        const uint64_t v = y.template convert_to<unsigned long long>();
        y -= Number(v);
        char text[20];
        const int n = static_cast<int>(std::to_chars(text, text + sizeof text, v).ptr - text);
        std::memset(d.digits + d.count, '0', static_cast<size_t>(digits - n));
        std::memcpy(d.digits + d.count + digits - n, text, static_cast<size_t>(n));
        d.count += digits;
    };
    take(17);
    if (y != 0) {
        Scale(y, 7);
        Scale(y, 7);
        Scale(y, 4);
        take(18);  // digits 18 to 35
        d.inexact = y != 0;
    }
}

// The library's number rounded to 34 digits; a zero or NaN signed after single.
template <class Number>
KPreciseNumber FromWork(const Number& w, double single) {
    if ((mp::isnan)(w)) return NotANumber(single);
    if ((mp::isinf)(w)) return Make(Special(KDecimalDigits::Infinite, w < 0));
    if (w == 0) {
        KDecimalDigits zero;
        zero.negative = single == 0 && std::signbit(single);
        return Make(zero);
    }
    KDecimalDigits d;
    DigitsOfNumber(w, d);
    RoundDecimal(d, kPreciseDigits);
    LimitDecimal(d);
    return Make(d);
}

bool IsInteger(const KDecimalDigits& d) {
    return d.kind == KDecimalDigits::Finite && (d.count == 0 || d.exponent - d.count + 1 >= 0);
}

// An integer's last digit is odd.
bool IsOdd(const KDecimalDigits& d) {
    return IsInteger(d) && d.count > 0 && d.exponent - d.count + 1 == 0 &&
           (d.digits[d.count - 1] - '0') % 2 == 1;
}

KPreciseNumber Power(const KDecimalDigits& a, const KDecimalDigits& b, double single) {
    if (b.count == 0) return PreciseInteger(1);
    if (a.count == 0) return FromSingle(single);  // a zero gives exactly what single does
    if (a.negative && !IsInteger(b)) return NotANumber(single);
    KDecimalDigits magnitude = a;
    magnitude.negative = false;
    const KWork base = WorkOf(magnitude), exponent = WorkOf(b);
    KWork r;
    int64_t whole = 0;
    if (IsInteger(b) && TruncateDecimal(b, whole) && whole > INT64_MIN) {
        // Repeated squaring: exact while the power fits the working digits.
        r = mp::pow(base, whole);
    } else {
        r = mp::exp(exponent * mp::log(base));
    }
    if (a.negative && IsOdd(b)) r = -r;
    return FromWork(r, single);
}

KPreciseNumber Remainder(const KDecimalDigits& a, const KDecimalDigits& b, double single) {
    if (b.count == 0) return NotANumber(single);
    if (a.count == 0) return Make(a);
    // A quotient of more digits than the wide numbers hold exactly: no exact remainder.
    if (a.exponent - b.exponent + 1 > kModQuotientDigits) return NotANumber(single);
    KDecimalDigits ma = a, mb = b;
    ma.negative = mb.negative = false;
    const KWide x = NumberOf<KWide>(ma), y = NumberOf<KWide>(mb);
    KWide r = x - mp::trunc(x / y) * y;
    // The quotient was rounded: at most one divisor too many or too few was taken.
    if (r < 0) r += y;
    if (r >= y) r -= y;
    if (a.negative) r = -r;
    return FromWork(r, a.negative ? -0.0 : 0.0);
}

// The function of a finite x; false when name is not one.
bool Function(const char* name, const KDecimalDigits& d, double single, KPreciseNumber& out) {
    const KWork x = WorkOf(d);
    const bool zero = d.count == 0, negative = d.negative && !zero;
    auto result = [&](const KWork& w) {
        out = FromWork(w, single);
        return true;
    };
    auto fixed = [&](KDecimalDigits::Kind kind, bool neg) {
        out = Make(Special(kind, neg));
        return true;
    };
    // How large x is, for the functions that overflow or lose their digits.
    const bool huge = d.count > 0 && d.exponent >= 5;  // |x| >= 100000
    const double approx = huge ? 0 : std::fabs(x.convert_to<double>());
    const bool beyondExp = huge || approx > kExpLimit;
    const bool beyondTurn = d.count > 0 && d.exponent >= kTurnDigits;
    const std::string_view n(name);
    if (n == "floor") return result(mp::floor(x));
    if (n == "ceil") return result(mp::ceil(x));
    if (n == "sqrt") return negative ? (out = NotANumber(single), true) : result(mp::sqrt(x));
    if (n == "log" || n == "log10") {
        if (negative) return (out = NotANumber(single), true);
        if (zero) return fixed(KDecimalDigits::Infinite, true);
        return result(n == "log" ? mp::log(x) : mp::log10(x));
    }
    if (n == "exp") {
        if (beyondExp) return negative ? result(KWork(0)) : fixed(KDecimalDigits::Infinite, false);
        return result(mp::exp(x));
    }
    if (n == "sinh" || n == "cosh") {
        if (beyondExp) return fixed(KDecimalDigits::Infinite, n == "sinh" && negative);
        return result(n == "sinh" ? mp::sinh(x) : mp::cosh(x));
    }
    if (n == "tanh") {
        if (approx > 100 || huge) return result(KWork(negative ? -1 : 1));
        return result(mp::tanh(x));
    }
    if (n == "sin" || n == "cos" || n == "tan") {
        if (beyondTurn) return (out = NotANumber(single), true);
        return result(n == "sin" ? mp::sin(x) : n == "cos" ? mp::cos(x) : mp::tan(x));
    }
    if (n == "asin" || n == "acos") {
        if (d.count > 0 && (huge || approx > 1) && mp::abs(x) > 1)
            return (out = NotANumber(single), true);
        return result(n == "asin" ? mp::asin(x) : mp::acos(x));
    }
    if (n == "atan") return result(mp::atan(x));
    return false;
}

}  // namespace

KPreciseNumber PreciseOfText(const KString& text) {
    KDecimalDigits d;
    ReadDecimal(text.CStr(), d);
    RoundDecimal(d, kPreciseDigits);
    LimitDecimal(d);
    return Make(d);
}

KPreciseNumber PreciseInteger(int64_t n) {
    char text[24];
    const int length = static_cast<int>(std::to_chars(text, text + sizeof text, n).ptr - text);
    return KPreciseNumber{KString(text, length), static_cast<float>(n)};
}

KPreciseNumber PreciseArithmetic(KPreciseOp op, const KPreciseNumber& a, const KPreciseNumber& b,
                                 double single) {
    const KDecimalDigits da = DigitsOf(a), db = DigitsOf(b);
    const bool finite = da.kind == KDecimalDigits::Finite && db.kind == KDecimalDigits::Finite;
    if (!finite) {
        // Infinities and NaNs as single precision has them, which is exact for these results
        // (0, 1, an infinity, a NaN), but for the remainder of a finite number by an infinity.
        if (op == KPreciseOp::Mod && da.kind == KDecimalDigits::Finite &&
            db.kind == KDecimalDigits::Infinite)
            return Make(da);
        return FromSingle(single);
    }
    try {
        switch (op) {
            case KPreciseOp::Add:
                return FromWork(WorkOf(da) + WorkOf(db), single);
            case KPreciseOp::Sub:
                return FromWork(WorkOf(da) - WorkOf(db), single);
            case KPreciseOp::Mul:
                return FromWork(WorkOf(da) * WorkOf(db), single);
            case KPreciseOp::Div:
                if (db.count == 0) {
                    if (da.count == 0) return NotANumber(single);
                    return Make(Special(KDecimalDigits::Infinite, da.negative != db.negative));
                }
                return FromWork(WorkOf(da) / WorkOf(db), single);
            case KPreciseOp::Pow:
                return Power(da, db, single);
            case KPreciseOp::Mod:
                return Remainder(da, db, single);
        }
    } catch (...) {  // the library reports what it cannot do by exceptions: a NaN here
    }
    return NotANumber(single);
}

bool PreciseFunction(const char* name, const KPreciseNumber& x, double single,
                     KPreciseNumber& out) {
    KDecimalDigits d = DigitsOf(x);
    const std::string_view n(name);
    if (n == "neg" || n == "abs" || n == "fabs") {
        d.negative = n == "neg" ? !d.negative : false;
        out = Make(d);
        return true;
    }
    if (d.kind != KDecimalDigits::Finite) {
        // Exact in single precision (an infinity, a NaN, 0 or 1), but for the arc tangent.
        if (n == "atan" && d.kind == KDecimalDigits::Infinite) {
            const KWork half = boost::math::constants::half_pi<KWork>();
            out = FromWork(d.negative ? KWork(-half) : half, single);
            return true;
        }
        static constexpr const char* kNames[] = {"sin",  "cos",  "tan",   "sinh",  "cosh",
                                                 "tanh", "asin", "acos",  "atan",  "sqrt",
                                                 "exp",  "log",  "log10", "floor", "ceil"};
        for (const char* known : kNames) {
            if (n == known) {
                out = FromSingle(single);
                return true;
            }
        }
        return false;
    }
    try {
        return Function(name, d, single, out);
    } catch (...) {  // as in PreciseArithmetic
    }
    out = NotANumber(single);
    return true;
}

int PreciseOrder(const KPreciseNumber& a, const KPreciseNumber& b) {
    const KDecimalDigits da = DigitsOf(a), db = DigitsOf(b);
    if (da.kind == KDecimalDigits::NotANumber || db.kind == KDecimalDigits::NotANumber)
        return kPreciseUnordered;
    // The sign first (a zero has none), then the size of the magnitudes.
    auto sign = [](const KDecimalDigits& d) {
        if (d.kind == KDecimalDigits::Finite && d.count == 0) return 0;
        return d.negative ? -1 : 1;
    };
    const int sa = sign(da), sb = sign(db);
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    int magnitude = 0;  // |a| against |b|
    const bool ia = da.kind == KDecimalDigits::Infinite, ib = db.kind == KDecimalDigits::Infinite;
    if (ia || ib) {
        magnitude = ia == ib ? 0 : ia ? 1 : -1;
    } else if (da.exponent != db.exponent) {
        magnitude = da.exponent < db.exponent ? -1 : 1;
    } else {
        const int n = std::max(da.count, db.count);
        for (int i = 0; i < n && magnitude == 0; ++i) {
            const char ca = i < da.count ? da.digits[i] : '0',
                       cb = i < db.count ? db.digits[i] : '0';
            if (ca != cb) magnitude = ca < cb ? -1 : 1;
        }
    }
    return sa * magnitude;
}

bool PreciseIsZero(const KPreciseNumber& x) {
    const KDecimalDigits d = DigitsOf(x);
    return d.kind == KDecimalDigits::Finite && d.count == 0;
}

bool PreciseTruncate(const KPreciseNumber& x, int64_t& out) {
    return TruncateDecimal(DigitsOf(x), out);
}

int32_t PreciseTruncToInt32(const KPreciseNumber& x) {
    const KDecimalDigits d = DigitsOf(x);
    if (d.kind == KDecimalDigits::NotANumber) return 0;
    int64_t n = 0;
    if (!TruncateDecimal(d, n)) return d.negative ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

int WritePreciseText(const KPreciseNumber& x, char* out) {
    return WriteGeneral(DigitsOf(x), 20, out);
}

KString PreciseText(const KPreciseNumber& x) {
    char text[kPreciseTextMax];
    return KString(text, WritePreciseText(x, text));
}

std::string PreciseFixedText(const KPreciseNumber& x) {
    return WriteFixed(DigitsOf(x), 6);
}
