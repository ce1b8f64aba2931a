// The records of the virtual machine: values, instructions, variables, functions.
//
// A value is a number, a string, or unset; it shares its text block when copied. A number is
// single precision or, with precise numbers (vm/KPrecise.h), a decimal held in the place of the
// text (a number has none); the number field sits beside the type, so that a value stays 24
// bytes. An instruction is an op code with a text operand. Functions are found by name and
// carried out by a callback that pops its arguments and pushes its result.
#pragma once

#include <cstdint>
#include <new>

#include "core/KString.h"
#include "vm/KPrecise.h"

enum KValueType : int32_t { VT_Number = 1, VT_String = 2 };

// The value's fields are read directly; a value changes what it is only through the Set
// operations, which keep the text or the decimal, whichever the type selects.
struct KValue {
    int32_t type = 0;  // VT_Number, VT_String, anything else: unset
    // The number of a number value without a decimal; 0 for any other value. (Single-precision
    // code reads a number that may be precise with KInterpreter::SingleOf.)
    float number = 0;
    union {
        KString text;      // a value that is not a number: the string (empty when unset)
        KDecimal decimal;  // a number: its decimal, all bits zero for one without
    };

    KValue() : text() {}
    KValue(const KValue& o) : type(o.type), number(o.number) {
        if (type == VT_Number)
            decimal = o.decimal;
        else
            new (&text) KString(o.text);
    }
    KValue(KValue&& o) noexcept : type(o.type), number(o.number) {
        if (type == VT_Number)
            decimal = o.decimal;
        else
            new (&text) KString(static_cast<KString&&>(o.text));
    }
    KValue& operator=(const KValue& o) {
        if (this == &o) return *this;
        if (o.type == VT_Number) {
            SetNumber(o.number, o.decimal);
        } else {
            KeepText();
            text = o.text;
            type = o.type;
            number = o.number;
        }
        return *this;
    }
    KValue& operator=(KValue&& o) noexcept {
        if (this == &o) return *this;
        if (o.type == VT_Number) {
            SetNumber(o.number, o.decimal);
        } else {
            KeepText();
            text = static_cast<KString&&>(o.text);
            type = o.type;
            number = o.number;
        }
        return *this;
    }
    ~KValue() {
        if (type != VT_Number) text.~KString();
    }

    // A number of single precision, or with a decimal (then n is 0).
    void SetNumber(float n, KDecimal d = KDecimal()) {
        if (type != VT_Number) text.~KString();
        type = VT_Number;
        number = n;
        decimal = d;
    }
    void SetPrecise(KDecimal d) { SetNumber(0, d); }
    void SetString(const KString& s) {
        KeepText();
        type = VT_String;
        number = 0;
        text = s;
    }
    // A number's decimal, when it has one of its own.
    bool HasDecimal() const { return type == VT_Number && (decimal.low | decimal.high) != 0; }

private:
    // Makes text the field in use, empty, when the value is a number.
    void KeepText() {
        if (type == VT_Number) {
            new (&text) KString();
            type = 0;
        }
    }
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
    // OC_FncCall: the arguments the call was written with (a function that takes a varying
    // number reads it; the others take what they need from the stack as before).
    int32_t arguments = 0;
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

static_assert(sizeof(KValue) == 24, "a value is 24 bytes: the decimal shares the text's place");
