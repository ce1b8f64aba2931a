// The one-argument built-ins: not, neg, the mathematical functions, round (which may take a
// second argument), len, and the ASCII case conversions of strings.
//
// One table names every function and what it computes on a number: in double on the widened
// single-precision argument (the C library's function of that name for the mathematical ones),
// rounded when pushed; and with precise numbers, the decimal library's function.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/KNameIndex.h"
#include "vm/Builtins.h"
#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

namespace {

struct UnaryFunction {
    const char* name;
    double (*single)(double x);
    KDecimal (*precise)(KDecimal x);
};

// A number has no case: tolower and toupper give it back as it was.
double Same(double x) {
    return x;
}

KDecimal SamePrecise(KDecimal x) {
    return x;
}

constexpr UnaryFunction kUnary[] = {
    {"not", [](double v) { return v == 0 ? 1.0 : 0.0; }, PreciseNot},
    {"neg", [](double v) { return -v; }, PreciseNeg},
    {"abs", [](double v) { return std::fabs(v); }, PreciseAbs},
    {"fabs", [](double v) { return std::fabs(v); }, PreciseAbs},
    {"sin", [](double v) { return std::sin(v); }, PreciseSin},
    {"cos", [](double v) { return std::cos(v); }, PreciseCos},
    {"tan", [](double v) { return std::tan(v); }, PreciseTan},
    {"sinh", [](double v) { return std::sinh(v); }, PreciseSinh},
    {"cosh", [](double v) { return std::cosh(v); }, PreciseCosh},
    {"tanh", [](double v) { return std::tanh(v); }, PreciseTanh},
    {"asin", [](double v) { return std::asin(v); }, PreciseAsin},
    {"acos", [](double v) { return std::acos(v); }, PreciseAcos},
    {"atan", [](double v) { return std::atan(v); }, PreciseAtan},
    {"sqrt", [](double v) { return std::sqrt(v); }, PreciseSqrt},
    {"exp", [](double v) { return std::exp(v); }, PreciseExp},
    {"log", [](double v) { return std::log(v); }, PreciseLog},
    {"log10", [](double v) { return std::log10(v); }, PreciseLog10},
    {"floor", [](double v) { return std::floor(v); }, PreciseFloor},
    {"ceil", [](double v) { return std::ceil(v); }, PreciseCeil},
    {"tolower", Same, SamePrecise},
    {"toupper", Same, SamePrecise},
};

constexpr KFixedNameIndex<64> kUnaryIndex(kUnary);

bool Fail(KInterpreter& in) {
    in.SetError("Invalid argument type");
    return false;
}

// f of the number on top of the stack with precise numbers. A NaN is signed as single precision
// signs f's result.
void PushPrecise(KInterpreter& in, const UnaryFunction& f) {
    const KDecimal x = in.PopPrecise();
    const KDecimal r = f.precise(x);
    if (!PreciseIsNaN(r))
        in.PushPrecise(r);
    else
        in.PushPrecise(PreciseNaNAfter(f.single(SingleOfPrecise(x))));
}

// The characters of s: UTF-8 code points, a byte that starts none counting as one.
int64_t CodePoints(const KString& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.CStr());
    const int n = s.Length();
    int64_t count = 0;
    for (int i = 0; i < n; ++count) {
        const unsigned char lead = p[i];
        const int length = lead < 0x80                   ? 1
                           : lead >= 0xc2 && lead < 0xe0 ? 2
                           : lead >= 0xe0 && lead < 0xf0 ? 3
                           : lead >= 0xf0 && lead < 0xf5 ? 4
                                                         : 0;
        int valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k)
            valid = (p[i + k] & 0xc0) == 0x80;
        i += valid ? length : 1;
    }
    return count;
}

// round(x) or round(x, n): x is on top, n (when written) under it. n is truncated toward
// zero; a NaN n gives nan.
bool Round(KInterpreter& in, const KInstruction& ins) {
    const bool withDecimals = ins.arguments >= 2 && in.StackDepth() >= 2;
    if (in.stack.Last().type != VT_Number ||
        (withDecimals && in.stack[in.StackDepth() - 2].type != VT_Number))
        return Fail(in);
    if (in.preciseNumbers) {
        const KDecimal x = in.PopPrecise();
        int64_t decimals = 0;
        if (withDecimals) {
            const KDecimal n = in.PopPrecise();
            if (PreciseIsNaN(n)) {
                in.PushPrecise(n);
                return true;
            }
            // Beyond 64 bits: every digit stays, or none does.
            if (!PreciseTruncate(n, decimals))
                decimals = PreciseOrder(n, KDecimal()) > 0 ? INT64_MAX : INT64_MIN;
        }
        in.PushPrecise(PreciseRound(x, decimals));
        return true;
    }
    const float x = in.PopNumber();
    float decimals = 0;
    if (withDecimals) decimals = in.PopNumber();
    if (std::isnan(decimals)) {
        in.PushNumber(decimals);
        return true;
    }
    const double whole = std::trunc(static_cast<double>(decimals));
    in.PushNumber(SingleRound(x, static_cast<int64_t>(std::clamp(whole, -1e9, 1e9))));
    return true;
}

}  // namespace

bool UnaryBuiltins(KInterpreter& in, const KInstruction& ins) {
    const KString& name = ins.operand;
    if (name.Compare("len") == 0) {
        in.PushInteger(CodePoints(in.PopString()));
        return true;
    }
    if (name.Compare("round") == 0) return Round(in, ins);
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
    const int found = kUnaryIndex.Find({name.CStr(), static_cast<size_t>(name.Length())});
    if (found < 0) {  // a name registered for this callback that its table lacks
        in.PopNumber();
        return true;
    }
    if (in.preciseNumbers) {
        PushPrecise(in, kUnary[found]);
        return true;
    }
    const float x = in.PopNumber();
    in.PushNumber(RoundToSingle(kUnary[found].single(static_cast<double>(x))));
    return true;
}
