// Numbers and their texts: the one rule for turning a number into text ("%g" of the
// value widened to double) and the one rule for reading a number from text (the accepted
// prefix of an atof-style number, exponent letter e, E, d or D, rounded to single).
// Conversions are guarded, so no value (NaN, infinity, huge) leads to undefined behaviour.
#pragma once

#include <cstdint>

#include "core/KString.h"

// "%g" of n widened to double.
KString NumberText(float n);
// The same text written into out, which needs room for kNumberTextMax bytes; gives its length.
// No terminator is written.
constexpr int kNumberTextMax = 32;  // "%g" of a float needs at most 13 ("-1.17549e-38")
int WriteNumberText(float n, char* out);
// The number that the longest accepted prefix of s denotes, 0 without one.
float TextNumber(const char* s);
// A double rounded to single precision; beyond the range it becomes an infinity.
float RoundToSingle(double d);
// Truncation toward zero, clamped to the 32-bit range; NaN gives 0.
int32_t TruncToInt32(double d);
