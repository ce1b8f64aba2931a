// The two-argument built-ins: arithmetic, comparisons, string searches, the logical
// operators and the assignments.
//
// The operands' types are read before anything is popped; A is the top of the stack (the
// first argument, the left side), B the value below it. While the interpreter is not
// case-sensitive, both texts are lower-cased first. The name decides the operation, found
// through one table of names; the groups check the operands' types in a fixed order.
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/KNameIndex.h"
#include "lang/Operators.h"
#include "vm/Builtins.h"
#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

namespace {

struct Operands {
    int32_t ta, tb;
    float na = 0, nb = 0;
    KString sa, sb;
    KDecimal da, db;  // with precise numbers: the decimals of number operands
};

// The type code as the operations see it: number, string, or 0 for unset.
int32_t Kind(int32_t type) {
    return (type == VT_Number || type == VT_String) ? type : 0;
}

// The text with A-Z lower-cased; a text without capitals is the same text already, and
// is shared rather than copied (strings may be long).
KString LowerCase(const KString& s) {
    const char* c = s.CStr();
    for (int i = 0, n = s.Length(); i < n; ++i)
        if (c[i] >= 'A' && c[i] <= 'Z') return s.Lower();
    return s;
}

// Lower-cases an operand, noting the first string with capitals of the run (KInterpreter::lowered).
void LowerOperand(KInterpreter& in, KString& s) {
    KString lower = LowerCase(s);
    if (lower.Block() == s.Block()) return;
    if (in.lowered.IsEmpty()) in.lowered = s;
    s = std::move(lower);
}

// Takes A off the stack, and B too unless keepSecond (then B is read where it stands).
Operands TakeOperands(KInterpreter& in, bool keepSecond) {
    const int n = in.StackDepth();
    Operands o;
    o.ta = Kind(n >= 1 ? in.stack[n - 1].type : 0);
    o.tb = Kind(n >= 2 ? in.stack[n - 2].type : 0);
    if (o.ta == VT_Number) {
        if (in.preciseNumbers) o.da = KInterpreter::PreciseOf(in.stack[n - 1]);
        o.na = in.PopNumber();
    } else {
        o.sa = in.PopString();
    }
    if (keepSecond) {
        const KValue& b = in.stack[n - 2];
        if (o.tb == VT_Number) {
            o.nb = b.number;
            if (in.preciseNumbers) o.db = KInterpreter::PreciseOf(b);
        } else {
            o.sb = b.text;
        }
    } else if (o.tb == VT_Number) {
        if (in.preciseNumbers) o.db = KInterpreter::PreciseOf(in.stack[n - 2]);
        o.nb = in.PopNumber();
    } else {
        o.sb = in.PopString();
    }
    if (!in.caseSensitive) {  // a number's text is empty: nothing to lower-case
        if (o.ta != VT_Number) LowerOperand(in, o.sa);
        if (o.tb != VT_Number) LowerOperand(in, o.sb);
    }
    return o;
}

bool Fail(KInterpreter& in, const KString& message) {
    in.SetError(message);
    return false;
}

bool Mismatch(KInterpreter& in) {
    return Fail(in, "Argument type mismatch");
}

bool PushNumber(KInterpreter& in, double d) {
    in.PushNumber(RoundToSingle(d));
    return true;
}

bool PushTruth(KInterpreter& in, bool b) {
    return PushNumber(in, b ? 1 : 0);
}

// How many copies a number asks for (its single-precision number, or its decimal with precise
// numbers): truncated toward zero, clamped to 32 bits.
int32_t Times(const KInterpreter& in, float number, KDecimal decimal) {
    if (in.preciseNumbers) return PreciseTruncToInt32(decimal);
    return TruncToInt32(static_cast<double>(number));
}

// n copies of s, or a failure when the result would be too long.
bool Repeated(KInterpreter& in, const KString& s, float number, KDecimal decimal, KString& out) {
    int32_t n = Times(in, number, decimal);
    if (n > 1 && static_cast<int64_t>(s.Length()) * n > kMaxStringResult)
        return Fail(in, "String too long");
    out = s.Repeat(n);
    return true;
}

// The arithmetic of two numbers, in double on the widened operands; shared by the operators
// and the compound assignments.
struct Arithmetic {
    const char* name;
    double (*apply)(double a, double b);
};

constexpr Arithmetic kArithmetic[] = {
    {"add", [](double a, double b) { return a + b; }},
    {"sub", [](double a, double b) { return a - b; }},
    {"mul", [](double a, double b) { return a * b; }},
    {"div", [](double a, double b) { return a / b; }},
    {"pow", [](double a, double b) { return std::pow(a, b); }},
    {"mod", [](double a, double b) { return std::fmod(a, b); }},
};

// The precise operations follow the rows of the table.
static_assert(std::size(kArithmetic) == static_cast<size_t>(KPreciseOp::Mod) + 1);

const Arithmetic* ArithmeticOf(const char* name) {
    for (const Arithmetic& a : kArithmetic)
        if (std::strcmp(a.name, name) == 0) return &a;
    return nullptr;
}

// The arithmetic of row on a and b in precise numbers. A NaN is signed as the row signs it on
// their single-precision numbers.
KDecimal Precise(const Arithmetic& row, KDecimal a, KDecimal b) {
    const KDecimal r = PreciseArithmetic(static_cast<KPreciseOp>(&row - kArithmetic), a, b);
    if (!PreciseIsNaN(r)) return r;
    return PreciseNaNAfter(row.apply(SingleOfPrecise(a), SingleOfPrecise(b)));
}

bool PushPrecise(KInterpreter& in, const Arithmetic& row, const Operands& o) {
    in.PushPrecise(Precise(row, o.da, o.db));
    return true;
}

// ---- assignments: A names the variable, B is the value; nothing is pushed ----

bool Assign(KInterpreter& in, const Operands& o) {
    if (o.ta != VT_String) return Fail(in, "Invalid variable name");
    if (o.tb == VT_Number && in.preciseNumbers)
        in.SetPreciseVar(o.sa, o.db);
    else if (o.tb == VT_Number)
        in.SetNumberVar(o.sa, o.nb);
    else
        in.SetStringVar(o.sa, o.sb);
    return true;
}

// applies: the function the assignment applies to the variable and the value ("add", ...).
bool CompoundAssign(KInterpreter& in, const char* applies, const Operands& o) {
    if (o.ta != VT_String) return Fail(in, "Invalid variable name");
    int v = in.FindVar(o.sa);
    if (v < 0) return Fail(in, KString::Concat("Unknown variable ", o.sa));
    KValue& value = in.variables[v].value;
    const bool add = std::strcmp(applies, "add") == 0, mul = std::strcmp(applies, "mul") == 0;
    if (value.type == VT_Number && in.preciseNumbers) {
        KDecimal x = KInterpreter::PreciseOf(value);
        if (const Arithmetic* a = ArithmeticOf(applies)) x = Precise(*a, x, o.db);
        in.SetPreciseVar(o.sa, x);
        return true;
    }
    if (value.type == VT_Number) {
        double x = KInterpreter::SingleOf(value);
        if (const Arithmetic* a = ArithmeticOf(applies)) x = a->apply(x, o.nb);
        in.SetNumberVar(o.sa, RoundToSingle(x));
        return true;
    }
    // Not a number: the value has a text (empty when unset).
    if (add) {
        if (static_cast<int64_t>(value.text.Length()) + o.sb.Length() > kMaxStringResult)
            return Fail(in, "String too long");
        value.text.Append(o.sb);
        return true;
    }
    if (mul) {
        KString repeated;
        if (!Repeated(in, value.text, o.nb, o.db, repeated)) return false;
        value.text = repeated;
        return true;
    }
    return Fail(in, "Invalid operation");  // -= and /= need a number
}

// ---- the groups after the type checks ----

struct Comparison {
    const char* name;
    bool (*numbers)(float, float);
    bool (*strings)(const KString&, const KString&);
    bool (*ordered)(int order);  // precise numbers: on PreciseOrder's result
};

constexpr Comparison kComparisons[] = {
    {"equal", [](float a, float b) { return a == b; },
     [](const KString& a, const KString& b) { return a.Equals(b); },
     [](int order) { return order == 0; }},
    {"notequal", [](float a, float b) { return a != b; },
     [](const KString& a, const KString& b) { return !a.Equals(b); },
     [](int order) { return order != 0; }},
    {"less", [](float a, float b) { return a < b; },
     [](const KString& a, const KString& b) { return a.Less(b); },
     [](int order) { return order == -1; }},
    {"lessequal", [](float a, float b) { return a <= b; },
     [](const KString& a, const KString& b) { return a.LessOrEqual(b); },
     [](int order) { return order == -1 || order == 0; }},
    {"greater", [](float a, float b) { return a > b; },
     [](const KString& a, const KString& b) { return a.Compare(b.CStr()) > 0; },
     [](int order) { return order == 1; }},
    {"greaterequal", [](float a, float b) { return a >= b; },
     [](const KString& a, const KString& b) { return a.GreaterOrEqual(b); },
     [](int order) { return order == 1 || order == 0; }},
};

bool Compare(KInterpreter& in, const Comparison& c, const Operands& o) {
    if (o.ta == VT_Number && in.preciseNumbers)
        return PushTruth(in, c.ordered(PreciseOrder(o.da, o.db)));
    if (o.ta == VT_Number) return PushTruth(in, c.numbers(o.na, o.nb));
    if (o.ta == VT_String) return PushTruth(in, c.strings(o.sa, o.sb));
    return true;  // two unset values: no result
}

enum class SearchKind { Find, Contains, StartsWith };

bool Search(KInterpreter& in, SearchKind kind, const Operands& o) {
    if (o.ta != VT_String) return false;  // no message of its own: the position alone
    const int pos = o.sa.Find(o.sb.CStr(), 0);
    if (kind == SearchKind::Find) return PushNumber(in, pos);
    if (kind == SearchKind::Contains) return PushTruth(in, pos != -1);
    return PushTruth(in, pos == 0);
}

// The names this callback serves, each with its group and its row within the group's table.
enum class Group { Add, Assign, Mul, Compare, Search, LogOr, LogAnd, Min, Max, Arithmetic };

struct BinaryName {
    const char* name;
    Group group;
    int row;  // Assign: the row of kBinaryOperators; Compare: the row of kComparisons; Add,
              // Mul, Arithmetic: the row of kArithmetic;
              // Search: the SearchKind
};

constexpr BinaryName kBinaryNames[] = {
    {"add", Group::Add, 0},
    {"assign", Group::Assign, BinaryRowOf("=")},
    {"assignadd", Group::Assign, BinaryRowOf("+=")},
    {"assignsub", Group::Assign, BinaryRowOf("-=")},
    {"assignmul", Group::Assign, BinaryRowOf("*=")},
    {"assigndiv", Group::Assign, BinaryRowOf("/=")},
    {"mul", Group::Mul, 2},
    {"equal", Group::Compare, 0},
    {"notequal", Group::Compare, 1},
    {"less", Group::Compare, 2},
    {"lessequal", Group::Compare, 3},
    {"greater", Group::Compare, 4},
    {"greaterequal", Group::Compare, 5},
    {"find", Group::Search, static_cast<int>(SearchKind::Find)},
    {"contains", Group::Search, static_cast<int>(SearchKind::Contains)},
    {"startswith", Group::Search, static_cast<int>(SearchKind::StartsWith)},
    {"logor", Group::LogOr, 0},
    {"logand", Group::LogAnd, 0},
    {"min", Group::Min, 0},
    {"max", Group::Max, 0},
    {"sub", Group::Arithmetic, 1},
    {"div", Group::Arithmetic, 3},
    {"pow", Group::Arithmetic, 4},
    {"mod", Group::Arithmetic, 5},
};

constexpr KFixedNameIndex<64> kBinaryIndex(kBinaryNames);

// The tables' rows agree with the names given to them.
constexpr bool RowsAgree() {
    for (const BinaryName& b : kBinaryNames) {
        const char* other = nullptr;
        if (b.group == Group::Compare) other = kComparisons[b.row].name;
        if (b.group == Group::Arithmetic || b.group == Group::Add || b.group == Group::Mul)
            other = kArithmetic[b.row].name;
        if (b.group == Group::Assign) other = kBinaryOperators[b.row].function;
        if (other && !SameName(other, b.name)) return false;
    }
    return true;
}

static_assert(RowsAgree());

bool Apply(KInterpreter& in, int found, const Operands& o);

// The numeric group on two numbers in precise numbers.
bool ApplyPrecise(KInterpreter& in, const BinaryName& b, const Operands& o) {
    switch (b.group) {
        case Group::LogOr:
            return PushTruth(in, !PreciseIsZero(o.da) || !PreciseIsZero(o.db));
        case Group::LogAnd:
            return PushTruth(in, !PreciseIsZero(o.da) && !PreciseIsZero(o.db));
        case Group::Min:
            in.PushPrecise(PreciseOrder(o.da, o.db) == -1 ? o.da : o.db);
            return true;
        case Group::Max:
            in.PushPrecise(PreciseOrder(o.da, o.db) == 1 ? o.da : o.db);
            return true;
        default:
            return PushPrecise(in, kArithmetic[b.row], o);
    }
}

}  // namespace

bool BinaryBuiltins(KInterpreter& in, const KInstruction& ins) {
    const int found =
        kBinaryIndex.Find({ins.operand.CStr(), static_cast<size_t>(ins.operand.Length())});
    // A name registered for this callback that its table lacks has no operation here: said as
    // the machine says it of a name it has no function for, never passed over as done.
    if (found < 0)
        return Fail(in, KString::Format("Function %s not implemented", ins.operand.CStr()));
    const int depth = in.StackDepth();
    if (depth < 2) return Apply(in, found, TakeOperands(in, false));
    // B stays on the stack while the operation runs and its slot takes the result: the same
    // stack as popping B and pushing the result, without emptying the stack in between
    // (an empty stack gives its storage back, and the next push would take it again).
    const bool ok = Apply(in, found, TakeOperands(in, true));
    if (in.StackDepth() == depth) in.stack[depth - 2] = std::move(in.stack[depth - 1]);
    in.stack.Shrink(1);
    return ok;
}

namespace {

// The operation named found on the operands; pushes its result, if any.
bool Apply(KInterpreter& in, int found, const Operands& o) {
    const BinaryName& b = kBinaryNames[found];

    switch (b.group) {
        case Group::Add:
            if (o.ta != o.tb) return Mismatch(in);
            if (o.ta == VT_Number && in.preciseNumbers)
                return PushPrecise(in, kArithmetic[b.row], o);
            if (o.ta == VT_Number) return PushNumber(in, static_cast<double>(o.na) + o.nb);
            if (o.ta == VT_String) {
                if (static_cast<int64_t>(o.sa.Length()) + o.sb.Length() > kMaxStringResult)
                    return Fail(in, "String too long");
                in.PushString(KString::Concat(o.sa, o.sb));
            }
            return true;
        case Group::Assign: {
            const KBinaryOperator& row = kBinaryOperators[b.row];
            return row.compound ? CompoundAssign(in, row.compound, o) : Assign(in, o);
        }
        case Group::Mul:
            if (o.ta == VT_Number && o.tb == VT_Number && in.preciseNumbers)
                return PushPrecise(in, kArithmetic[b.row], o);
            if (o.ta == VT_Number && o.tb == VT_Number)
                return PushNumber(in, static_cast<double>(o.na) * o.nb);
            if (o.ta == VT_String && o.tb == VT_Number) {
                KString repeated;
                if (!Repeated(in, o.sa, o.nb, o.db, repeated)) return false;
                in.PushString(repeated);
                return true;
            }
            return Mismatch(in);
        default:
            break;
    }

    if (o.ta != o.tb) return Mismatch(in);
    if (b.group == Group::Compare) return Compare(in, kComparisons[b.row], o);
    if (b.group == Group::Search) return Search(in, static_cast<SearchKind>(b.row), o);

    if (o.ta != VT_Number) return Mismatch(in);
    if (in.preciseNumbers) return ApplyPrecise(in, b, o);
    const double x = o.na, y = o.nb;
    switch (b.group) {
        case Group::LogOr:
            return PushTruth(in, o.na != 0 || o.nb != 0);
        case Group::LogAnd:
            return PushTruth(in, o.na != 0 && o.nb != 0);
        case Group::Min:
            return PushNumber(in, o.na < o.nb ? x : y);
        case Group::Max:
            return PushNumber(in, o.na > o.nb ? x : y);
        default:
            return PushNumber(in, kArithmetic[b.row].apply(x, y));
    }
}

}  // namespace
