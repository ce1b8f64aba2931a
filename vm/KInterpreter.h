// KInterpreter: the stack machine that runs compiled lines.
//
// Holds the value stack, the function table and the variables; variables live as long
// as the interpreter, the stack is emptied before every run. Functions are called by name
// through their callbacks; every failure is a message in errorText (see KInterpreterBase).
#pragma once

#include <string_view>

#include "core/KArray.h"
#include "core/KNameIndex.h"
#include "core/KString.h"
#include "vm/KInterpreterBase.h"
#include "vm/KNumber.h"
#include "vm/KPrecise.h"
#include "vm/KValue.h"

class KInterpreter : public KInterpreterBase {
public:
    KKeptArray<KValue> stack;
    KArray<KFunction> functions;
    KArray<KVariable> variables;
    // Whatever the program running the interpreter hands its own functions (the pad: the
    // results above the line being evaluated); null when nothing. The interpreter never reads it.
    void* host = nullptr;
    // Numbers are precise decimals (vm/KPrecise.h): a number value holds its decimal, and
    // results are written with "%.20g". Off, numbers are single precision, written "%g".
    bool preciseNumbers = false;
    // The first string with capital letters that an operator or two-argument function of the
    // last run lower-cased, as it was before; empty when none was (the pad's hints say so).
    KString lowered;

    ~KInterpreter() override;

    bool Run() override;
    bool OnFloatConst(const KInstruction& instruction) override;
    bool OnStringConst(const KInstruction& instruction) override;
    bool OnFncCall(const KInstruction& instruction) override;
    bool OnReadVar(const KInstruction& instruction) override;

    // Variables, in their fixed slot order after the op handlers. The setters create the
    // variable at the end of the table when it does not exist.
    virtual void SetNumberVar(const KString& name, float n);
    virtual void SetStringVar(const KString& name, const KString& s);
    // Index of the first variable whose name equals name byte for byte, or -1; found through an
    // index of the names, brought up to date with the table when it is searched. The table may
    // be changed directly, by rows appended at its end or by emptying it, but a row's name must
    // not change once a search has seen the row.
    virtual int FindVar(const KString& name);
    // FindVar's search of this interpreter's own table, also for a const one (the index is kept
    // as a cache).
    int FindOwnVar(std::string_view name) const;
    // SetNumberVar with a precise number.
    void SetPreciseVar(const KString& name, KDecimal x);

    // A number value as text, by the rule of the numbers in use ("%g" or "%.20g"); the Write
    // form needs room for kValueNumberTextMax bytes and writes no terminator.
    static constexpr int kValueNumberTextMax =
        kPreciseTextMax > kNumberTextMax ? kPreciseTextMax : kNumberTextMax;
    int WriteNumberText(const KValue& number, char* out) const;
    KString NumberTextOf(const KValue& number) const;

    // The value stack. The pops record "Stack underrun" on an empty stack and return
    // their fallback (empty value, empty string, 0); the caller goes on.
    int StackDepth() const { return stack.count; }
    void ClearStack() { stack.Clear(); }
    // (The number pushes and pops run for nearly every operand, so they are written here,
    // where the built-ins can have them inlined.)
    void PushNumber(float n) { stack[stack.Add()].SetNumber(n); }
    void PushString(const KString& s);
    void PushPrecise(KDecimal x) { stack[stack.Add()].SetPrecise(x); }
    // A whole number, exact in precise numbers; rounded to single precision otherwise.
    void PushInteger(int64_t n);
    // The decimal of a number value: its own, or the shortest that reads back as its number.
    static KDecimal PreciseOf(const KValue& number) {
        return number.HasDecimal() ? number.decimal : PreciseOfSingle(number.number);
    }
    // The single-precision number of a number value: its own, or the nearest to its decimal (a
    // variable set with precise numbers and read without them).
    static float SingleOf(const KValue& number) {
        return number.HasDecimal() ? SingleOfPrecise(number.decimal) : number.number;
    }
    // The top value as a precise number; a string is read as atof reads it.
    KDecimal PopPrecise();
    // The top value as a number truncated toward zero; false (and 0) for a NaN, an infinity or
    // a value outside the 64-bit range.
    bool PopTruncated(int64_t& n);
    KValue PopValue();
    KString PopString();
    float PopNumber() {
        if (stack.count > 0 && stack.Last().type == VT_Number) {  // without a copy of the value
            const float n = stack.Last().number;
            stack.Shrink(1);
            return n;
        }
        return PopOtherNumber();
    }

    // The function table: exact, case-sensitive names; registering a name again replaces
    // its argument count and callback in place. FindFunction gives the first entry of that
    // name, found through an index of the names that is made anew whenever the table's size
    // changed (entries are added, never renamed).
    int FindFunction(const char* name) const;
    int FindFunction(std::string_view name) const;
    void RegisterFunction(const char* name, int argumentCount, KFunctionCallback callback);
    // Enters the 47 built-in operators and functions.
    void RegisterBuiltins();

private:
    // PopNumber of a value that is not a number, or of an empty stack.
    float PopOtherNumber();

    // The function table's names (entries are added, never renamed or removed): brought up to
    // date with the table when it is searched.
    mutable KNameIndex functionIndex;
    // The variables' names, and the name of the last row that index covers: a table emptied and
    // filled again behind FindVar's back holds another row there (the handle keeps the old
    // name's block, so no new name can be given its address).
    mutable KNameIndex variableIndex;
    mutable KString variableIndexLast;
};
