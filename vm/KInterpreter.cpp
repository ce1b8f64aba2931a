// The op handlers, the value stack, the variables and the function table.
#include "vm/KInterpreter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "vm/Builtins.h"
#include "vm/KNumber.h"

KInterpreter::~KInterpreter() {
    variables.Clear();
    functions.Clear();
    stack.Clear();
}

// OnFncCall measures a call's arguments against the whole stack, so values left by an earlier run
// would pass for arguments in this one. LowerOperand records a string only while lowered is empty,
// so without the reset the hint of an old run would stay.
bool KInterpreter::Run() {
    ClearStack();
    lowered = KString();
    return KInterpreterBase::Run();
}

// The operand is still text here, so the mode at run time decides how it is read: the same
// instruction gives a decimal with precise numbers and a single-precision number without.
bool KInterpreter::OnFloatConst(const KInstruction& ins) {
    if (preciseNumbers)
        PushPrecise(PreciseOfText(ins.operand.CStr()));
    else
        PushNumber(TextNumber(ins.operand.CStr()));
    return true;
}

bool KInterpreter::OnStringConst(const KInstruction& ins) {
    PushString(ins.operand);
    return true;
}

bool KInterpreter::OnFncCall(const KInstruction& ins) {
    const int f = FindFunction(
        std::string_view(ins.operand.CStr(), static_cast<size_t>(ins.operand.Length())));
    if (f < 0) {
        SetError(KString::Format("Function %s not implemented", ins.operand.CStr()));
        return false;
    }
    // The whole stack counts, so values pushed for an enclosing call can make up the
    // arguments of an inner call written with too few.
    if (functions[f].argumentCount > StackDepth()) {
        // Refused before the callback runs: a two-argument function called at depth 1 would
        // otherwise underrun the stack in its pops.
        SetError(KString::Format("Too few arguments for %s", ins.operand.CStr()));
        return false;
    }
    return functions[f].callback(*this, ins);
}

bool KInterpreter::OnReadVar(const KInstruction& ins) {
    int v = FindVar(ins.operand);
    if (v >= 0) {
        KValue& pushed = stack[stack.Add()];
        pushed = variables[v].value;
        // On the stack, the single-precision numbers read a number's own number.
        if (!preciseNumbers && pushed.HasDecimal()) pushed.SetNumber(SingleOf(pushed));
        return true;
    }
    // pi and e, while no variable of theirs is set.
    if (const KConstantEntry* c = FindConstant(
            std::string_view(ins.operand.CStr(), static_cast<size_t>(ins.operand.Length())))) {
        if (preciseNumbers)
            PushPrecise(PreciseOfText(c->precise));
        else
            PushNumber(static_cast<float>(c->single));
        return true;
    }
    // The pieces are gathered in one growing buffer: with many variables, appending to a
    // string piece by piece would copy the message again for every variable.
    std::string message = KString::Format("Unknown variable %s.", ins.operand.CStr()).CStr();
    // With a = 1.5 and s = "hi" in single precision, reading an unknown x gives "Unknown variable
    // x.2 vars:(a=1.500000) (s=hi) ".
    message += KString::Format("%d vars:", variables.count).CStr();
    for (const KVariable& var : variables) {
        const char* name = var.name.CStr();
        KString piece;
        if (var.value.type == VT_Number && preciseNumbers)
            piece =
                KString::Format("(%s=%s) ", name, PreciseFixedText(PreciseOf(var.value)).c_str());
        else if (var.value.type == VT_Number)
            piece = KString::Format("(%s=%f) ", name, static_cast<double>(SingleOf(var.value)));
        else if (var.value.type == VT_String)
            piece = KString::Format("(%s=%s) ", name, var.value.text.CStr());
        else
            piece = KString::Format("(%s unset) ", name);
        message.append(piece.CStr(), static_cast<size_t>(piece.Length()));
    }
    SetError(KString(message.c_str(), static_cast<int>(message.size())));
    return false;
}

// ---- variables ----

int KInterpreter::FindVar(const KString& name) {
    return FindOwnVar(std::string_view(name.CStr(), static_cast<size_t>(name.Length())));
}

// Brings the index up to date before searching, since rows can be added to the table without
// passing through here. Rows already covered are trusted as long as the last of them still holds
// the same name block.
int KInterpreter::FindOwnVar(std::string_view name) const {
    auto nameAt = [this](int i) {
        const KString& n = variables[i].name;
        return std::string_view(n.CStr(), static_cast<size_t>(n.Length()));
    };
    const int covered = variableIndex.Covered();
    // Fewer rows than covered means the table was emptied; a different block in the last covered
    // row means it was emptied and filled again. Blocks are compared, not texts, so the check
    // costs the same for long names.
    const bool sameRows =
        covered <= variables.count &&
        (covered == 0 || variables[covered - 1].name.Block() == variableIndexLast.Block());
    if (!sameRows) {
        variableIndex.Build(variables.count, nameAt);
    } else {
        // With 3 rows covered and 5 in the table, rows 3 and 4 are added one at a time, as counts
        // 4 and 5.
        for (int i = covered; i < variables.count; ++i)
            variableIndex.Append(i + 1, nameAt);
    }
    variableIndexLast = variables.count > 0 ? variables[variables.count - 1].name : KString();
    return variableIndex.Find(name, nameAt);
}

namespace {
// The reference points into the table, so use it before another variable is added.
KVariable& FindOrCreate(KInterpreter& in, const KString& name) {
    int v = in.FindVar(name);
    if (v < 0) {
        // The search above ran before this row existed, so the index does not cover it yet. Its
        // name has to be set before the next search, which will index the row under whatever name
        // it then has.
        v = in.variables.Add();
        in.variables[v].name = name;
    }
    return in.variables[v];
}
}  // namespace

void KInterpreter::SetNumberVar(const KString& name, float n) {
    FindOrCreate(*this, name).value.SetNumber(n);
}

void KInterpreter::SetPreciseVar(const KString& name, KDecimal x) {
    FindOrCreate(*this, name).value.SetPrecise(x);
}

int KInterpreter::WriteNumberText(const KValue& v, char* out) const {
    if (preciseNumbers) return WritePreciseText(PreciseOf(v), out);
    // The member hides the free function of the same name; the :: reaches it.
    return ::WriteNumberText(SingleOf(v), out);
}

KString KInterpreter::NumberTextOf(const KValue& v) const {
    char text[kValueNumberTextMax];
    // No terminator is written to text, so the string is built from the returned length.
    return KString(text, WriteNumberText(v, text));
}

void KInterpreter::SetStringVar(const KString& name, const KString& s) {
    FindOrCreate(*this, name).value.SetString(s);
}

// ---- the value stack ----

void KInterpreter::PushString(const KString& s) {
    stack[stack.Add()].SetString(s);
}

// An underrun sets the error but still returns an unset value, so callers need no check of their
// own to continue.
KValue KInterpreter::PopValue() {
    if (stack.count == 0) {
        SetError("Stack underrun");
        return KValue();
    }
    KValue v = std::move(stack.Last());
    stack.Shrink(1);
    return v;
}

// A number becomes text by the rule of the current mode, so a caller expecting a string also
// accepts a number.
KString KInterpreter::PopString() {
    KValue v = PopValue();
    return v.type == VT_Number ? NumberTextOf(v) : v.text;
}

// Single precision holds whole numbers exactly only up to 2^24: 16777217 is pushed as 16777216.
void KInterpreter::PushInteger(int64_t n) {
    if (preciseNumbers)
        PushPrecise(PreciseOfInteger(n));
    else
        PushNumber(static_cast<float>(n));
}

KDecimal KInterpreter::PopPrecise() {
    KValue v = PopValue();
    if (v.type == VT_Number) return PreciseOf(v);
    return PreciseOfText(v.text.CStr());
}

bool KInterpreter::PopTruncated(int64_t& n) {
    n = 0;
    if (preciseNumbers) return PreciseTruncate(PopPrecise(), n);
    const double d = PopNumber();
    // Converting a double outside the 64-bit range is undefined, so it is refused first. 2^63
    // itself does not fit but -2^63 does, hence >= above and < below. A NaN fails both comparisons
    // and needs its own test; infinities are caught by them. -2.7 gives -2.
    if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return false;
    n = static_cast<int64_t>(d);
    return true;
}

float KInterpreter::PopOtherNumber() {
    KValue v = PopValue();
    return v.type == VT_Number ? v.number : TextNumber(v.text.CStr());
}

// ---- the function table ----

int KInterpreter::FindFunction(const char* name) const {
    // A string_view must not be made from a null pointer, so null is searched as the empty name.
    return FindFunction(std::string_view(name ? name : ""));
}

int KInterpreter::FindFunction(std::string_view name) const {
    auto nameAt = [this](int i) {
        const KString& n = functions[i].name;
        return std::string_view(n.CStr(), static_cast<size_t>(n.Length()));
    };
    // Entries are only ever appended: one new entry is added to the index, more make it anew.
    if (functionIndex.Covered() == functions.count - 1) {
        // RegisterFunction searches before it adds, so during registration the index is at most
        // one entry behind and each new function costs one append instead of a full rebuild.
        functionIndex.Append(functions.count, nameAt);
    } else if (functionIndex.Covered() != functions.count) {
        functionIndex.Build(functions.count, nameAt);
    }
    return functionIndex.Find(name, nameAt);
}

// A name registered again keeps its row, so the index stays valid and positions found earlier
// still refer to the same function.
void KInterpreter::RegisterFunction(const char* name, int argumentCount,
                                    KFunctionCallback callback) {
    int f = FindFunction(name);
    if (f < 0) {
        f = functions.Add();
        functions[f].name = name;
    }
    functions[f].argumentCount = argumentCount;
    functions[f].callback = callback;
}
