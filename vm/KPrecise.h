// Precise numbers: the language's numbers while an interpreter's preciseNumbers is set.
//
// A precise number is an IEEE 754 decimal128 value: 34 significant digits, every result rounded
// half to even; finite from 1e-6176 to 9.999999999999999999999999999999999e+6144, beyond that inf
// or -inf, and nearer 0 than 1e-6176 a result rounds to 0 (or to 1e-6176 from halfway up). Reading,
// arithmetic, functions and the rounding of the written forms are Intel's Decimal Floating-Point
// Math Library's; this module adds the layout of the digits it gives. Nothing fails: every input
// has a result, a NaN where there is no number.
#pragma once

#include <cstdint>
#include <string>

// The 128 bits of a decimal128 in the library's encoding (binary integer coefficient). All bits
// zero is +0e-6176, a zero like any other. Aligned to 8 bytes (the library's own type has 16),
// so that a value holding one stays 24 bytes (vm/KValue.h).
struct KDecimal {
    uint64_t low = 0;
    uint64_t high = 0;
};

// The number at the start of text as atof reads it (blanks, a sign, digits with an optional
// point, an exponent of e, E, d or D with digits), 0 without one; rounded to 34 digits, half to
// even, by the library's reading. Serves the operand of OC_FloatConst and strings read as numbers.
KDecimal PreciseOfText(const char* text);
// The shortest decimal that reads back as n: a single-precision number as it is written.
KDecimal PreciseOfSingle(float n);
KDecimal PreciseOfInteger(int64_t n);
// The single-precision number nearest to x.
float SingleOfPrecise(KDecimal x);

// The rows of the arithmetic, in the order of the interpreter's own table.
enum class KPreciseOp { Add, Sub, Mul, Div, Pow, Mod };

// a op b. + - * / are correctly rounded; Mod is C's fmod, exact for every pair of finite operands,
// with the sign of a; Pow is exact for an integer exponent while the result fits in 34 digits.
KDecimal PreciseArithmetic(KPreciseOp op, KDecimal a, KDecimal b);

// The one-argument functions of the language, each the library's function of that name (floor
// and ceil round toward -inf and +inf, not gives 1 for a zero and 0 otherwise).
KDecimal PreciseAbs(KDecimal x);
KDecimal PreciseNeg(KDecimal x);
KDecimal PreciseNot(KDecimal x);
KDecimal PreciseSin(KDecimal x);
KDecimal PreciseCos(KDecimal x);
KDecimal PreciseTan(KDecimal x);
KDecimal PreciseSinh(KDecimal x);
KDecimal PreciseCosh(KDecimal x);
KDecimal PreciseTanh(KDecimal x);
KDecimal PreciseAsin(KDecimal x);
KDecimal PreciseAcos(KDecimal x);
KDecimal PreciseAtan(KDecimal x);
KDecimal PreciseSqrt(KDecimal x);
KDecimal PreciseExp(KDecimal x);
KDecimal PreciseLog(KDecimal x);
KDecimal PreciseLog10(KDecimal x);
KDecimal PreciseFloor(KDecimal x);
KDecimal PreciseCeil(KDecimal x);

// round(x, decimals): x rounded half away from zero to the digit of 10^-decimals (a negative
// count rounds to tens, hundreds, ...), exactly; a zero result is 0, never -0. A NaN or an
// infinity is itself. Any count is taken: past the range every digit stays or none does.
KDecimal PreciseRound(KDecimal x, int64_t decimals);
// The same rounding of a single-precision number's exact value (2.675 is 2.67499995..., so it
// rounds to 2.67), given as the nearest single-precision number. Every float from about 3e-5 up
// is read exactly; below that its 34 leading digits decide, which no float's rounding notices.
float SingleRound(float x, int64_t decimals);

// A NaN made by an operation that single precision, given the same operation on the operands'
// single-precision numbers, answers with single: negative unless single is a positive NaN (the
// processor's own NaN is negative), so that NaNs are written as the default numbers write them.
KDecimal PreciseNaNAfter(double single);
bool PreciseIsNaN(KDecimal x);
// True for a zero of either sign; a NaN is not zero.
bool PreciseIsZero(KDecimal x);

// -1, 0 or 1 as a is less than, equal to or greater than b; kPreciseUnordered when either is
// a NaN.
constexpr int kPreciseUnordered = 2;
int PreciseOrder(KDecimal a, KDecimal b);
// x truncated toward zero; false for a NaN, an infinity and values outside the 64-bit range.
bool PreciseTruncate(KDecimal x, int64_t& out);
// x truncated toward zero and clamped to the 32-bit range; a NaN gives 0.
int32_t PreciseTruncToInt32(KDecimal x);

// The text Enter writes for x: printf's "%.20g" of its exact value (up to 20 significant digits,
// half to even, trailing zeros dropped, an exponent below 1e-4 and from 1e+20 up), "inf", "-inf",
// "nan" or "-nan". out needs room for kPreciseTextMax bytes; gives the length, writes no
// terminator.
constexpr int kPreciseTextMax = 40;
int WritePreciseText(KDecimal x, char* out);
// Every digit of x, laid out as WritePreciseText lays out 20 (printf's "%.34g" of its exact
// value). out needs room for kPreciseAllDigitsMax bytes; gives the length, writes no terminator.
constexpr int kPreciseAllDigitsMax = 48;
int WritePreciseAllDigits(KDecimal x, char* out);
// printf's "%f" of x's exact value, as the variable dump writes numbers.
std::string PreciseFixedText(KDecimal x);
