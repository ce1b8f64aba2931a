// The built-in operators and functions of the language, and their registration.
//
// BinaryBuiltins serves the 24 two-argument names (operators, comparisons, searches,
// assignments), UnaryBuiltins the 23 one-argument names (prefix operators, mathematical
// functions, round, len, case conversion). Both follow the callback protocol of
// KFunctionCallback. The constants pi and e are names that read as numbers while no variable
// of theirs is set.
#pragma once

#include <span>
#include <string_view>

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

// The 47 built-ins in their registration order.
std::span<const KFunctionEntry> BuiltinFunctions();

// A named constant, with what the reference shows of it.
struct KConstantEntry {
    const char* name;
    double single;        // rounded to single precision when read
    const char* precise;  // its 34 digits, read with Precise Numbers
    const char* description;
    const char* example;
    const char* result;
};

// pi and e.
std::span<const KConstantEntry> BuiltinConstants();
// The constant of that name, or null.
const KConstantEntry* FindConstant(std::string_view name);

bool BinaryBuiltins(KInterpreter& interpreter, const KInstruction& instruction);
bool UnaryBuiltins(KInterpreter& interpreter, const KInstruction& instruction);

// The longest string a built-in makes (by +, *, += or *=); a longer result fails with
// "String too long" instead of exhausting memory.
// A pad line of a million characters is far past any use, and bounding strings bounds the
// time any line can take.
constexpr int kMaxStringResult = 1 << 20;
