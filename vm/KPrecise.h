// Precise numbers: the language's numbers while an interpreter's preciseNumbers is set.
//
// A precise number is a decimal of at most 34 significant digits with a decimal exponent
// within +-9999 (kDecimalExponentLimit), or an infinity or a NaN. Every result is rounded to
// 34 digits, half to even, and a result beyond the exponent range is an infinity or 0. It
// travels in a KValue of type VT_Number: text holds the decimal as WriteDecimal writes it (or
// as a literal was typed), number the same value rounded to single precision, for code that
// reads numbers that way. A number value with an empty text (pushed by code that knows only
// single precision) stands for the shortest decimal that reads back as its number.
// The arithmetic is Boost.Multiprecision's decimal floating point, carried out with more
// digits than are kept. Nothing here throws; every input has a result.
#pragma once

#include <cstdint>
#include <string>

#include "core/KString.h"

constexpr int kPreciseDigits = 34;

// A number as a value carries it: the decimal text, and its single-precision neighbour.
struct KPreciseNumber {
    KString text;  // empty: the decimal is the shortest that reads back as number
    float number = 0;
};

// The rows of the arithmetic, in the order of the interpreter's own table.
enum class KPreciseOp { Add, Sub, Mul, Div, Pow, Mod };

// The number a literal denotes (the operand of OC_FloatConst), or the number at the start of a
// string read as atof reads it (0 without one).
KPreciseNumber PreciseOfText(const KString& text);
// The number of a whole integer.
KPreciseNumber PreciseInteger(int64_t n);

// a op b. single is what the operation gives in single precision (widened to double): a zero
// or NaN result takes its sign from it when it is a zero or NaN too, so that -0 and -nan are
// written as the default numbers write them.
KPreciseNumber PreciseArithmetic(KPreciseOp op, const KPreciseNumber& a, const KPreciseNumber& b,
                                 double single);
// The one-argument function name (abs, fabs, sin ... ceil, neg) of x, with single as above.
// False, and out untouched, when name is none of them.
bool PreciseFunction(const char* name, const KPreciseNumber& x, double single, KPreciseNumber& out);

// -1, 0 or 1 as a is less than, equal to or greater than b; kPreciseUnordered when either is
// a NaN.
constexpr int kPreciseUnordered = 2;
int PreciseOrder(const KPreciseNumber& a, const KPreciseNumber& b);
// True for a zero of either sign; a NaN is not zero.
bool PreciseIsZero(const KPreciseNumber& x);
// x truncated toward zero; false for a NaN, an infinity and values outside the 64-bit range.
bool PreciseTruncate(const KPreciseNumber& x, int64_t& out);
// x truncated toward zero and clamped to the 32-bit range; a NaN gives 0.
int32_t PreciseTruncToInt32(const KPreciseNumber& x);

// The text Enter writes for x: printf's "%.20g" of its exact value. out needs room for
// kPreciseTextMax bytes; gives the length, no terminator is written.
constexpr int kPreciseTextMax = 40;
int WritePreciseText(const KPreciseNumber& x, char* out);
KString PreciseText(const KPreciseNumber& x);
// printf's "%f" of x's exact value, as the variable dump writes numbers.
std::string PreciseFixedText(const KPreciseNumber& x);
