// Decimal digit strings: reading, rounding half to even, and the written forms.
#include "vm/KDecimalText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/CLocale.h"

namespace {

// Turns number text into a sign, significant digits and a power of ten, and turns that form back
// into text or a 64-bit integer. The readers fill a KDecimalDigits, rounding and limiting change
// it in place, and the general and fixed writers round a copy, so the caller's value keeps its
// digits. A finite value is zero exactly when count is 0, and its exponent is then 0 too; the sign
// may remain. No state is shared beyond the value passed in.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Exponents are kept far inside int64_t: a typed exponent of any length saturates here.
constexpr int64_t kExponentSaturation = 1000000000;

bool StartsWith(const char* s, const char* word) {
    return std::strncmp(s, word, std::strlen(word)) == 0;
}

// A value stripped to nothing gets exponent 0, so zero has one form whatever its text was; the
// sign is left alone, which is how "-0" survives.
void DropTrailingZeros(KDecimalDigits& d) {
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    if (d.count == 0) d.exponent = 0;
}

// The special values and zero; false for a finite, non-zero d.
bool WriteSpecial(const KDecimalDigits& d, char*& p) {
    if (d.kind == KDecimalDigits::Finite && d.count > 0) return false;
    if (d.negative) *p++ = '-';
    const char* word = d.kind == KDecimalDigits::Infinite     ? "inf"
                       : d.kind == KDecimalDigits::NotANumber ? "nan"
                                                              : "0";
    for (; *word; ++word)
        *p++ = *word;
    return true;
}

// "e", the exponent's sign when forced or negative, and at least minDigits digits.
char* WriteExponent(char* p, int64_t exponent, bool forceSign, int minDigits) {
    *p++ = 'e';
    if (exponent < 0) {
        *p++ = '-';
        // Negating cannot overflow, because ReadDecimal clamps exponents to two thousand million
        // either way, far inside int64_t.
        exponent = -exponent;
    } else if (forceSign) {
        *p++ = '+';
    }
    char digits[24];
    const int n =
        static_cast<int>(std::to_chars(digits, digits + sizeof digits, exponent).ptr - digits);
    for (int i = n; i < minDigits; ++i)
        *p++ = '0';
    std::memcpy(p, digits, static_cast<size_t>(n));
    return p + n;
}

}  // namespace

bool ReadDecimal(const char* s, KDecimalDigits& d) {
    d = KDecimalDigits();
    if (!s) return false;
    while (IsCSpace(*s))
        ++s;
    if (*s == '+' || *s == '-') d.negative = *s++ == '-';
    // Significant digits before the point (those dropped too), and zeros after the point
    // before the first significant digit: together they place the first digit.
    int64_t beforePoint = 0, zerosAfterPoint = 0;
    bool any = false, afterPoint = false;
    for (;; ++s) {
        if (*s == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (!IsDigit(*s)) break;
        any = true;
        // Leading zeros are not stored, but they do set any, so "000" counts as a number. Only
        // those after the point are counted, because they move the first significant digit.
        if (d.count == 0 && *s == '0') {
            if (afterPoint) ++zerosAfterPoint;
            continue;
        }
        if (d.count < KDecimalDigits::kMaxDigits)
            d.digits[d.count++] = *s;
        else if (*s != '0')
            d.inexact = true;
        if (!afterPoint && beforePoint < kExponentSaturation) ++beforePoint;
    }
    // Text such as "-" or "." has no digit; the sign already taken is cleared so that d is a plain
    // zero.
    if (!any) {
        d.negative = false;
        return false;
    }
    // "120.5" has three digits before the point, giving exponent 2; "0.00125" has two zeros after
    // it, giving -3 for the digits 125.
    int64_t exponent = beforePoint > 0 ? beforePoint - 1 : -(zerosAfterPoint + 1);
    if ((*s == 'e' || *s == 'E' || *s == 'd' || *s == 'D')) {
        const char* q = s + 1;
        const bool negative = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        int64_t value = 0;
        for (; IsDigit(*q); ++q)
            value = std::min(value * 10 + (*q - '0'), kExponentSaturation);
        // Without exponent digits, q[-1] is still the letter or the sign, so "5e" and "5e+" read
        // as 5.
        if (IsDigit(q[-1])) exponent += negative ? -value : value;
    }
    d.exponent = std::clamp(exponent, -2 * kExponentSaturation, 2 * kExponentSaturation);
    DropTrailingZeros(d);
    return true;
}

// The words are matched as lower-case prefixes with no leading blanks allowed, so "info" reads as
// an infinity too. s is read at once and must not be null, unlike in ReadDecimal.
bool ReadDecimalValue(const char* s, KDecimalDigits& d) {
    const char* p = s;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (StartsWith(p, "inf") || StartsWith(p, "nan")) {
        d = KDecimalDigits();
        d.kind = *p == 'i' ? KDecimalDigits::Infinite : KDecimalDigits::NotANumber;
        d.negative = negative;
        return true;
    }
    return ReadDecimal(s, d);
}

void RoundDecimal(KDecimalDigits& d, int significant) {
    if (d.kind != KDecimalDigits::Finite || significant < 1) return;
    if (d.count > significant) {
        const char r = d.digits[significant];
        // sticky tells whether anything non-zero follows the digit r, including digits dropped
        // while reading; without it a value just above a half would pass for a tie.
        bool sticky = d.inexact;
        for (int i = significant + 1; i < d.count && !sticky; ++i)
            sticky = d.digits[i] != '0';
        const bool odd = (d.digits[significant - 1] - '0') % 2 == 1;
        // To two digits, 125 is a tie after an even 2 and gives 12, 135 gives 14, and 1251 is past
        // the tie and gives 13 in its leading digits.
        const bool up = r > '5' || (r == '5' && (sticky || odd));
        d.count = significant;
        if (up) {
            int i = significant - 1;
            // The carry runs left through the nines: 1996 to three digits becomes 200, stored as
            // the single digit 2 once its zeros are dropped.
            while (i >= 0 && d.digits[i] == '9')
                d.digits[i--] = '0';
            if (i >= 0) {
                ++d.digits[i];
            } else {  // 9...9 became 10...0
                d.digits[0] = '1';
                d.count = 1;
                ++d.exponent;
            }
        }
    }
    // The result now counts as exact, so rounding in two steps can differ from rounding once:
    // 12451 goes to 1245 and then 124, but straight to 125.
    d.inexact = false;
    DropTrailingZeros(d);
}

// Rounding can carry the exponent over the limit, as 9.9e9999 to one digit becomes 1e10000, so a
// value that is rounded needs limiting afterwards. The sign is kept in both outcomes.
void LimitDecimal(KDecimalDigits& d) {
    if (d.kind != KDecimalDigits::Finite || d.count == 0) return;
    if (d.exponent > kDecimalExponentLimit) {
        d.kind = KDecimalDigits::Infinite;
        d.count = 0;
        d.exponent = 0;
    } else if (d.exponent < -kDecimalExponentLimit) {
        d.count = 0;
        d.exponent = 0;
    }
}

int WriteDecimal(const KDecimalDigits& d, char* out) {
    char* p = out;
    if (WriteSpecial(d, p)) return static_cast<int>(p - out);
    if (d.negative) *p++ = '-';
    *p++ = d.digits[0];
    if (d.count > 1) {
        *p++ = '.';
        std::memcpy(p, d.digits + 1, static_cast<size_t>(d.count - 1));
        p += d.count - 1;
    }
    if (d.exponent != 0) p = WriteExponent(p, d.exponent, false, 1);
    return static_cast<int>(p - out);
}

int WriteGeneral(const KDecimalDigits& value, int precision, char* out) {
    char* p = out;
    if (WriteSpecial(value, p)) return static_cast<int>(p - out);
    KDecimalDigits d = value;
    RoundDecimal(d, precision);
    if (d.negative) *p++ = '-';
    // The exponent is taken after rounding, since a carry can change the layout: 999999.5 at
    // precision 6 rounds to 1 with exponent 6 and is written "1e+06".
    const int64_t x = d.exponent;
    if (x < -4 || x >= precision) {
        *p++ = d.digits[0];
        if (d.count > 1) {
            *p++ = '.';
            std::memcpy(p, d.digits + 1, static_cast<size_t>(d.count - 1));
            p += d.count - 1;
        }
        p = WriteExponent(p, x, true, 2);
    } else if (x >= 0) {  // x + 1 <= precision digits before the point
        // Places past the stored digits are filled with zeros, because trailing zeros were
        // dropped: digits 12 with exponent 3 give "1200".
        for (int i = 0; i <= x; ++i)
            *p++ = i < d.count ? d.digits[i] : '0';
        if (d.count > x + 1) {
            *p++ = '.';
            for (int i = static_cast<int>(x) + 1; i < d.count; ++i)
                *p++ = d.digits[i];
        }
    } else {  // 0.000ddd
        *p++ = '0';
        *p++ = '.';
        // For 0.00125, x is -3 and the loop writes two zeros before the digits.
        for (int64_t i = x; i < -1; ++i)
            *p++ = '0';
        std::memcpy(p, d.digits, static_cast<size_t>(d.count));
        p += d.count;
    }
    return static_cast<int>(p - out);
}

std::string WriteFixed(const KDecimalDigits& value, int decimals) {
    char special[8];
    char* p = special;
    if (value.kind != KDecimalDigits::Finite) {
        WriteSpecial(value, p);
        return std::string(special, p);
    }
    KDecimalDigits d = value;
    // The digits kept reach down to 10^-decimals.
    const int64_t keep = d.count == 0 ? 0 : d.exponent + 1 + decimals;
    // 12.345 with two decimals has exponent 1, so keep is 4 and 12.34 results, the tie going to
    // the even 4.
    if (keep >= 1) {
        RoundDecimal(d, static_cast<int>(std::min<int64_t>(keep, KDecimalDigits::kMaxDigits)));
    } else if (d.count > 0) {
        // Every digit lies below the last place: half of it or less goes, more gives one unit.
        const bool more =
            keep == 0 && (d.digits[0] > '5' || (d.digits[0] == '5' && (d.count > 1 || d.inexact)));
        // With two decimals, 0.006 has keep 0 and becomes 0.01, while the exact tie 0.005 goes to
        // the even zero. A negative keep means less than a tenth of the last place, so the value
        // vanishes; its sign is still written.
        d.count = more ? 1 : 0;
        d.digits[0] = '1';
        d.exponent = more ? -decimals : 0;
    }
    std::string text;
    if (d.negative) text += '-';
    if (d.count == 0 || d.exponent < 0) {
        text += '0';
    } else {
        for (int64_t i = 0; i <= d.exponent; ++i)
            text += i < d.count ? d.digits[i] : '0';
    }
    if (decimals > 0) text += '.';
    for (int k = 1; k <= decimals; ++k) {
        // i is the index of the digit for the k-th decimal: for 0.05 it is -1 at k = 1, which
        // writes a zero, and 0 at k = 2, which writes the 5.
        const int64_t i = d.exponent + k;
        text += d.count > 0 && i >= 0 && i < d.count ? d.digits[i] : '0';
    }
    return text;
}

bool TruncateDecimal(const KDecimalDigits& d, int64_t& out) {
    out = 0;
    if (d.kind != KDecimalDigits::Finite) return false;
    if (d.count == 0 || d.exponent < 0) return true;
    if (d.exponent > 18) return false;  // 10^19 and more
    uint64_t magnitude = 0;             // at most 19 digits: below 2^64
    // Only digits down to the units are taken, so -2.7 gives -2.
    for (int64_t i = 0; i <= d.exponent; ++i)
        magnitude = magnitude * 10 + static_cast<uint64_t>(i < d.count ? d.digits[i] - '0' : 0);
    constexpr uint64_t kLimit = uint64_t{1} << 63;
    if (d.negative) {
        if (magnitude > kLimit) return false;
        // 2^63 has no positive int64_t to negate, so the lowest value is given directly.
        out = magnitude == kLimit ? INT64_MIN : -static_cast<int64_t>(magnitude);
        return true;
    }
    if (magnitude >= kLimit) return false;
    out = static_cast<int64_t>(magnitude);
    return true;
}
