// The records of the virtual machine: values, instructions, variables, functions.
//
// A value is a number (single precision), a string, or unset; it shares its text block
// when copied. With precise numbers (vm/KPrecise.h) a number's text holds its decimal. An
// instruction is an op code with a text operand. Functions are found by name and carried out by a
// callback that pops its arguments and pushes its result.
#pragma once

#include <cstdint>

#include "core/KString.h"

enum KValueType : int32_t { VT_Number = 1, VT_String = 2 };

struct KValue {
    int32_t type = 0;  // VT_Number, VT_String, anything else: unset
    KString text;      // the string of a string value; the decimal of a precise number
    float number = 0;  // the number of a number value
};

enum KOpCode : int32_t {
    OC_FloatConst = 1,   // push the number the operand denotes
    OC_StringConst = 2,  // push the operand as a string
    OC_FncCall = 3,      // call the function named by the operand
    OC_ReadVar = 4,      // push a copy of the variable named by the operand
};

struct KInstruction {
    int32_t opCode = 0;
    KString operand;
};

struct KVariable {
    KString name;
    KValue value;
};

class KInterpreter;

// The code behind a function: pops its arguments, pushes at most one result, returns
// true on success; on failure it sets the interpreter's error and returns false.
using KFunctionCallback = bool (*)(KInterpreter& interpreter, const KInstruction& instruction);

struct KFunction {
    int32_t argumentCount = 0;
    KString name;
    KFunctionCallback callback = nullptr;
};
