// The one-argument built-ins: not, neg, the C library's mathematical functions, and the
// ASCII case conversions of strings.
#include <cmath>

#include "vm/Builtins.h"
#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

namespace {

struct MathFunction {
    const char* name;
    double (*f)(double);
};

// Computed in double on the widened argument; the result is rounded when pushed.
const MathFunction kMath[] = {
    {"abs", [](double v) { return std::fabs(v); }},
    {"fabs", [](double v) { return std::fabs(v); }},
    {"sin", [](double v) { return std::sin(v); }},
    {"cos", [](double v) { return std::cos(v); }},
    {"tan", [](double v) { return std::tan(v); }},
    {"sinh", [](double v) { return std::sinh(v); }},
    {"cosh", [](double v) { return std::cosh(v); }},
    {"tanh", [](double v) { return std::tanh(v); }},
    {"asin", [](double v) { return std::asin(v); }},
    {"acos", [](double v) { return std::acos(v); }},
    {"atan", [](double v) { return std::atan(v); }},
    {"sqrt", [](double v) { return std::sqrt(v); }},
    {"exp", [](double v) { return std::exp(v); }},
    {"log", [](double v) { return std::log(v); }},
    {"log10", [](double v) { return std::log10(v); }},
    {"floor", [](double v) { return std::floor(v); }},
    {"ceil", [](double v) { return std::ceil(v); }},
};

bool Fail(KInterpreter& in) {
    in.SetError("Invalid argument type");
    return false;
}

}  // namespace

bool UnaryBuiltins(KInterpreter& in, const KInstruction& ins) {
    const KString& name = ins.operand;
    const int32_t type = in.StackDepth() > 0 ? in.stack.Last().type : 0;
    if (type == VT_String) {
        KString s = in.PopString();
        if (name.Compare("tolower") == 0) {
            in.PushString(s.Lower());
        } else if (name.Compare("toupper") == 0) {
            in.PushString(s.Upper());
        } else {
            return Fail(in);
        }
        return true;
    }
    if (type != VT_Number) return Fail(in);

    const float x = in.PopNumber();
    if (name.Compare("not") == 0) {
        in.PushNumber(x == 0 ? 1.0f : 0.0f);
    } else if (name.Compare("neg") == 0) {
        in.PushNumber(-x);
    } else if (name.Compare("tolower") == 0 || name.Compare("toupper") == 0) {
        in.PushNumber(x);  // a number has no case: it comes back as it was
    } else {
        for (const MathFunction& m : kMath) {
            if (name.Compare(m.name) == 0) {
                in.PushNumber(RoundToSingle(m.f(static_cast<double>(x))));
                break;
            }
        }
    }
    return true;
}
