// The pad's host functions: int2hex, hex2int and help, and their table.
#include "pad/PadFunctions.h"

#include <algorithm>
#include <cstdint>

#include "core/CLocale.h"
#include "vm/KInterpreter.h"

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
};

}  // namespace

std::span<const KFunctionEntry> PadFunctionTable() {
    return kPadFunctions;
}

void RegisterPadFunctions(KInterpreter& in) {
    for (const KFunctionEntry& f : kPadFunctions)
        in.RegisterFunction(f.name, f.argumentCount, f.callback);
}
