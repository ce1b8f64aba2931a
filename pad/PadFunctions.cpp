// The pad's host functions: int2hex, hex2int, help, sum and avg, and their table.
#include "pad/PadFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CLocale.h"
#include "pad/ResultBlock.h"
#include "vm/KInterpreter.h"
#include "vm/KNumber.h"
#include "vm/KPrecise.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads hexadecimal text the way strtol does with base 16, clamped to 32 bits: blanks,
// a sign, an optional 0x, then digits up to the first other character.
int32_t ReadHex(const char* s) {
    while (IsCSpace(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexDigit(s[2]) >= 0) s += 2;
    int64_t value = 0;
    for (int d; (d = HexDigit(*s)) >= 0; ++s)
        value = std::min<int64_t>(value * 16 + d, int64_t{1} << 32);  // saturate early
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The low 32 bits of the number popped, truncated toward zero; 0 for NaN and values past 64
// bits.
uint32_t Low32(KInterpreter& in) {
    int64_t n = 0;
    return in.PopTruncated(n) ? static_cast<uint32_t>(static_cast<uint64_t>(n)) : 0;
}

// sum() and avg(): the numbers on the result lines of the block above the line being evaluated
// (the interpreter's host, when the pad gave one), added exactly and rounded once to the
// numbers in use; 0 without any.
bool AddResultsAbove(KInterpreter& in, bool mean) {
    if (!in.host) {
        in.PushInteger(0);
        return true;
    }
    const KResultTotal& total = static_cast<KResultBlock*>(in.host)->Total(in.preciseNumbers);
    if (total.count == 0) {
        in.PushInteger(0);
        return true;
    }
    if (!in.preciseNumbers) {
        in.PushNumber(RoundToSingle(mean ? total.sum / total.count : total.sum));
        return true;
    }
    if (!mean) {
        in.PushPrecise(total.decimal);
        return true;
    }
    const KDecimal average =
        PreciseArithmetic(KPreciseOp::Div, total.decimal, PreciseOfInteger(total.count));
    // A NaN mean is the NaN sum, signed as it is.
    in.PushPrecise(PreciseIsNaN(average) ? total.decimal : average);
    return true;
}

}  // namespace

bool PadFunctions(KInterpreter& in, const KInstruction& ins) {
    const KString& name = ins.operand;
    if (name.Compare("help") == 0) {
        in.PushString("Blahfasel");
        return true;
    }
    if (name.Compare("int2hex") == 0) {
        in.PushString(KString::Format("\"0x%x\"", Low32(in)));
        return true;
    }
    if (name.Compare("hex2int") == 0) {
        in.PushInteger(ReadHex(in.PopString().CStr()));
        return true;
    }
    if (name.Compare("sum") == 0) return AddResultsAbove(in, false);
    if (name.Compare("avg") == 0) return AddResultsAbove(in, true);
    return false;
}

namespace {

constexpr KFunctionEntry kPadFunctions[] = {
    {"int2hex", 1, PadFunctions, "int2hex(x)",
     "The low 32 bits of x, truncated toward zero, as hexadecimal text in double quotes "
     "(so the line written can be evaluated again as a string). A string is read as a number "
     "the way atof reads it: int2hex('12abc') is \"0xc\". NaN and values beyond 64 bits "
     "give \"0x0\".",
     "int2hex(255)", "\"0xff\""},
    {"hex2int", 1, PadFunctions, "hex2int(text)",
     "The number that hexadecimal text denotes: after leading blanks, an optional sign and "
     "0x, then digits up to the first other character; 0 when there are none. Beyond the "
     "32-bit range it gives the largest or smallest 32-bit number (hex2int('ffffffff') is "
     "2.14748e+09). A number is read through its %g text: hex2int(10) is 16.",
     "hex2int('ff')", "255"},
    {"help", 0, PadFunctions, "help()", "A fixed text; the reference is on F1.", "help()",
     "Blahfasel"},
    {"sum", 0, PadFunctions, "sum()",
     "The sum of the numbers on the result lines of the block above: the lines from after the "
     "nearest blank line above (or from the top) down to the line above. String results and "
     "error lines are skipped; 0 when there are no numbers. The numbers are added in double "
     "precision (precise numbers in their own arithmetic) and the sum is rounded once, so a "
     "long column does not drift as it would if every step were rounded. Recalculate (F5) "
     "brings it up to date.",
     "10\n20.5\nsum()", "30.5"},
    {"avg", 0, PadFunctions, "avg()",
     "The mean of the numbers sum() adds: their sum divided by how many there are; 0 when "
     "there are none.",
     "4\n6\navg()", "5"},
};

}  // namespace

std::span<const KFunctionEntry> PadFunctionTable() {
    return kPadFunctions;
}

void RegisterPadFunctions(KInterpreter& in) {
    for (const KFunctionEntry& f : kPadFunctions)
        in.RegisterFunction(f.name, f.argumentCount, f.callback);
}
