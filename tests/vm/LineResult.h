// What a line leaves when it runs, as the tests compare it: the top of the stack (numbers
// by "%g" with every NaN as "nan", strings in single quotes), "nothing" for an empty
// stack, or "error: " and the message.
#pragma once

#include <cmath>
#include <string>

#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

// One row of a table: the line typed and what it leaves.
struct LineRow {
    const char* line;
    const char* result;
};

// LineResult with numbers as Enter writes them in the interpreter's numbers ("%g", or "%.20g"
// with precise numbers; every NaN with its sign).
inline std::string WrittenLineResult(KInterpreter& in, const char* line) {
    if (!in.CompileAndRun(line)) return std::string("error: ") + in.errorText.CStr();
    if (in.StackDepth() == 0) return "nothing";
    const KValue& top = in.stack.Last();
    if (top.type == VT_Number) return in.NumberTextOf(top).CStr();
    return std::string("'") + top.text.CStr() + "'";
}

inline std::string LineResult(KInterpreter& in, const char* line) {
    if (!in.CompileAndRun(line)) return std::string("error: ") + in.errorText.CStr();
    if (in.StackDepth() == 0) return "nothing";
    const KValue& top = in.stack.Last();
    if (top.type == VT_Number)
        return std::isnan(top.number) ? "nan" : NumberText(top.number).CStr();
    return std::string("'") + top.text.CStr() + "'";
}
