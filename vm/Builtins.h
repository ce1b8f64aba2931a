// The built-in operators and functions of the language, and their registration.
//
// BinaryBuiltins serves the 24 two-argument names (operators, comparisons, searches,
// assignments), UnaryBuiltins the 21 one-argument names (prefix operators, mathematical
// functions, case conversion). Both follow the callback protocol of KFunctionCallback.
#pragma once

#include <span>

#include "vm/KValue.h"

// One row of a table of functions: what registration needs, and what the language reference
// shows of it. An example is one or more lines (separated by line feeds) typed on a fresh pad;
// result is what Enter writes under the last of them.
struct KFunctionEntry {
    const char* name;
    int argumentCount;
    KFunctionCallback callback;
    const char* call;         // the call as a user writes it: "find(text, part)"
    const char* description;  // what it gives, in a sentence or two
    const char* example;
    const char* result;
};

// The 45 built-ins in their registration order.
std::span<const KFunctionEntry> BuiltinFunctions();

bool BinaryBuiltins(KInterpreter& interpreter, const KInstruction& instruction);
bool UnaryBuiltins(KInterpreter& interpreter, const KInstruction& instruction);

// The longest string a built-in makes (by +, *, += or *=); a longer result fails with
// "String too long" instead of exhausting memory.
// A pad line of a million characters is far past any use, and bounding strings bounds the
// time any line can take.
constexpr int kMaxStringResult = 1 << 20;
