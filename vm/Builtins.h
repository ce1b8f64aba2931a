// The built-in operators and functions of the language, and their registration.
//
// BinaryBuiltins serves the 24 two-argument names (operators, comparisons, searches,
// assignments), UnaryBuiltins the 21 one-argument names (prefix operators, mathematical
// functions, case conversion). Both follow the callback protocol of KFunctionCallback.
#pragma once

#include "vm/KValue.h"

bool BinaryBuiltins(KInterpreter& interpreter, const KInstruction& instruction);
bool UnaryBuiltins(KInterpreter& interpreter, const KInstruction& instruction);

// The longest string a built-in makes (by +, *, += or *=); a longer result fails with
// "String too long" instead of exhausting memory.
// A pad line of a million characters is far past any use, and bounding strings bounds the
// time any line can take.
constexpr int kMaxStringResult = 1 << 20;
