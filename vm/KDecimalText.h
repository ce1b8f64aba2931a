// Decimal numbers as digit strings: reading a decimal from text, rounding it to a number of
// significant digits (half to even), and writing it the ways precise numbers are written.
//
// Everything here works on the digits as text, so each rule is exact: "%.20g" of a decimal is
// its digits rounded, never a binary approximation of them. Nothing allocates but WriteFixed,
// and no input (any length of digits, any exponent) leads to undefined behaviour.
#pragma once

#include <cstdint>
#include <string>

// A decimal: sign, digits and the power of ten of the first digit, or an infinity or a NaN.
struct KDecimalDigits {
    static constexpr int kMaxDigits = 72;  // kept while reading; more only decide the rounding
    enum Kind { Finite, Infinite, NotANumber };

    Kind kind = Finite;
    bool negative = false;
    int count = 0;         // significant digits, the first not 0; 0: the number is zero
    bool inexact = false;  // digits past kMaxDigits that are not all 0 were dropped
    int64_t exponent = 0;  // the power of ten of digits[0]
    char digits[kMaxDigits] = {};
};

// The longest decimal exponent a precise number has: beyond it a result is an infinity or 0.
constexpr int kDecimalExponentLimit = 9999;

// Reads the longest prefix of s that is a number, as atof does without its special words:
// leading blanks, a sign, digits with an optional point, an exponent (e, E, d or D, a sign,
// digits). Gives false, and zero in d, when there is none. A huge exponent saturates, so it
// reads as an infinity or 0 once limited.
bool ReadDecimal(const char* s, KDecimalDigits& d);
// As ReadDecimal, and also "inf", "-inf", "nan" and "-nan" as WriteDecimal writes them.
bool ReadDecimalValue(const char* s, KDecimalDigits& d);
// Rounds d to at most significant digits, half to even; trailing zeros are dropped.
void RoundDecimal(KDecimalDigits& d, int significant);
// An exponent past kDecimalExponentLimit makes d an infinity (above) or a zero (below).
void LimitDecimal(KDecimalDigits& d);

// The shortest text ReadDecimal reads as d: "1.25e-7", "-3", "0", "-0", "inf", "-nan".
// out needs room for kDecimalTextMax bytes; gives the length, no terminator is written.
constexpr int kDecimalTextMax = KDecimalDigits::kMaxDigits + 24;
int WriteDecimal(const KDecimalDigits& d, char* out);
// printf's "%.<precision>g" of d's exact value: rounded half to even, trailing zeros dropped,
// an exponent of at least two digits below 1e-4 and from 10^precision up. Infinities and NaNs
// as "inf", "-inf", "nan", "-nan". Same room and result as WriteDecimal.
int WriteGeneral(const KDecimalDigits& d, int precision, char* out);
// printf's "%.<decimals>f" of d's exact value, rounded half to even.
std::string WriteFixed(const KDecimalDigits& d, int decimals);
// d truncated toward zero; false for an infinity, a NaN or a value outside the 64-bit range.
bool TruncateDecimal(const KDecimalDigits& d, int64_t& out);
