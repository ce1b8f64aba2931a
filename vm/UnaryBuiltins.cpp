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

// The numeric functions in precise numbers, on the number on top of the stack.
bool PreciseUnary(KInterpreter& in, const KString& name) {
    const KPreciseNumber x = in.PopPrecise();
    if (name.Compare("not") == 0) {
        in.PushNumber(PreciseIsZero(x) ? 1.0f : 0.0f);
        return true;
    }
    if (name.Compare("tolower") == 0 || name.Compare("toupper") == 0) {
        in.PushPrecise(x);
        return true;
    }
    // What single precision gives: the sign of a zero or NaN result follows it.
    double single = -static_cast<double>(x.number);
    for (const MathFunction& m : kMath)
        if (name.Compare(m.name) == 0) single = m.f(static_cast<double>(x.number));
    KPreciseNumber result;
    if (PreciseFunction(name.CStr(), x, single, result)) in.PushPrecise(result);
    return true;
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
    if (in.preciseNumbers) return PreciseUnary(in, name);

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
