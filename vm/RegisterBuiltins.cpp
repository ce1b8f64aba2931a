// The table of built-ins, registered in this order, with what the reference says of each.
#include <iterator>

#include "vm/Builtins.h"
#include "vm/KInterpreter.h"

namespace {

// One callback serves all the two-argument rows of the table below, so a row differs from its
// neighbours only in its name, its count and its reference text. The callback gets no row or
// index, only the interpreter and the instruction.
constexpr KFunctionCallback B = BinaryBuiltins;
// UnaryBuiltins picks the computation by comparing the instruction's operand with names of its
// own, so a name here must be spelled as it is there. It takes len and round first, then the
// string cases of tolower and toupper, and looks up the rest in kUnary. A row added with U
// therefore needs a branch or a kUnary entry too: without one, a number argument is popped and the
// call succeeds with no result pushed.
constexpr KFunctionCallback U = UnaryBuiltins;

// An example is one or more lines typed on a fresh pad; its result is what Enter writes
// under the last of them. The reference test runs every one.
constexpr KFunctionEntry kBuiltins[] = {
    {"add", 2, B, "add(a, b)", "What a + b calls: the sum of two numbers, or two strings joined.",
     "add('ab', 'cd')", "abcd"},
    {"sub", 2, B, "sub(a, b)", "What a - b calls: a minus b.", "sub(7, 2)", "5"},
    {"mul", 2, B, "mul(a, b)",
     "What a * b calls: the product of two numbers, or a string repeated b times.", "mul('ab', 3)",
     "ababab"},
    {"div", 2, B, "div(a, b)",
     "What a / b calls: a divided by b; by zero it gives inf, -inf or nan, no error.", "div(1, 0)",
     "inf"},
    {"mod", 2, B, "mod(a, b)",
     "What a % b calls: the remainder of a divided by b, with the sign of a.", "mod(-7, 3)", "-1"},
    {"pow", 2, B, "pow(a, b)", "What a ^ b calls: a raised to the power b.", "pow(2, 10)", "1024"},
    {"min", 2, B, "min(a, b)", "The smaller of two numbers.", "min(3, 2)", "2"},
    {"max", 2, B, "max(a, b)", "The larger of two numbers.", "max(3, 2)", "3"},
    {"logand", 2, B, "logand(a, b)",
     "What a && b calls: 1 when both numbers are non-zero, else 0. Both sides are always "
     "evaluated.",
     "logand(2, 0)", "0"},
    {"logor", 2, B, "logor(a, b)", "What a || b calls: 1 when either number is non-zero, else 0.",
     "logor(2, 0)", "1"},
    {"equal", 2, B, "equal(a, b)",
     "What a == b calls: 1 when equal, else 0; strings compare without regard to case.",
     "equal('B', 'b')", "1"},
    {"notequal", 2, B, "notequal(a, b)", "What a != b calls: 1 when not equal, else 0.",
     "notequal(1, 2)", "1"},
    {"less", 2, B, "less(a, b)",
     "What a < b calls: 1 when a is less than b; strings compare byte by byte in lower case.",
     "less('a', 'B')", "1"},
    {"greater", 2, B, "greater(a, b)", "What a > b calls: 1 when a is greater than b.",
     "greater(5, 3)", "1"},
    {"lessequal", 2, B, "lessequal(a, b)", "What a <= b calls: 1 when a is at most b.",
     "lessequal(3, 3)", "1"},
    {"greaterequal", 2, B, "greaterequal(a, b)", "What a >= b calls: 1 when a is at least b.",
     "greaterequal(2, 3)", "0"},
    {"not", 1, U, "not(x)", "What !x calls: 1 when x is 0, else 0.", "not(0)", "1"},
    {"sin", 1, U, "sin(x)", "The sine of x, x in radians.", "sin(0)", "0"},
    {"cos", 1, U, "cos(x)", "The cosine of x, x in radians.", "cos(0)", "1"},
    {"tan", 1, U, "tan(x)", "The tangent of x, x in radians.", "tan(0)", "0"},
    {"sinh", 1, U, "sinh(x)", "The hyperbolic sine of x.", "sinh(0)", "0"},
    {"cosh", 1, U, "cosh(x)", "The hyperbolic cosine of x.", "cosh(0)", "1"},
    {"tanh", 1, U, "tanh(x)", "The hyperbolic tangent of x.", "tanh(0)", "0"},
    {"asin", 1, U, "asin(x)", "The arc sine of x, in radians; nan outside -1 to 1.", "asin(1)",
     "1.5708"},
    {"acos", 1, U, "acos(x)", "The arc cosine of x, in radians; nan outside -1 to 1.", "acos(1)",
     "0"},
    {"atan", 1, U, "atan(x)", "The arc tangent of x, in radians.", "atan(1) * 4", "3.14159"},
    {"sqrt", 1, U, "sqrt(x)", "The square root of x; nan for a negative x.", "sqrt(16)", "4"},
    {"abs", 1, U, "abs(x)", "The absolute value of x.", "abs(-2.5)", "2.5"},
    {"fabs", 1, U, "fabs(x)", "The absolute value of x, as abs.", "fabs(-2.5)", "2.5"},
    {"exp", 1, U, "exp(x)", "e raised to the power x.", "exp(1)", "2.71828"},
    {"neg", 1, U, "neg(x)", "What a prefix -x calls: x with its sign inverted.", "neg(3)", "-3"},
    {"log", 1, U, "log(x)", "The natural logarithm of x; -inf for 0, nan below it.", "log(exp(2))",
     "2"},
    {"log10", 1, U, "log10(x)", "The logarithm of x to base 10.", "log10(1000)", "3"},
    {"floor", 1, U, "floor(x)", "x rounded down to a whole number.", "floor(-1.5)", "-2"},
    {"ceil", 1, U, "ceil(x)", "x rounded up to a whole number.", "ceil(-1.5)", "-1"},
    {"tolower", 1, U, "tolower(text)", "The text with A to Z in lower case.", "tolower('MiXeD')",
     "mixed"},
    {"toupper", 1, U, "toupper(text)", "The text with a to z in upper case.", "toupper('abc1')",
     "ABC1"},
    {"contains", 2, B, "contains(text, part)",
     "1 when part occurs in text, else 0; case does not matter.", "contains('Hello', 'ELL')", "1"},
    {"startswith", 2, B, "startswith(text, part)", "1 when text begins with part, else 0.",
     "startswith('hello', 'he')", "1"},
    {"find", 2, B, "find(text, part)",
     "Where part first occurs in text, counted from 0; -1 when it does not.", "find('hello', 'l')",
     "2"},
    {"assign", 2, B, "assign(name, value)",
     "What name = value calls: sets the variable; the line gives no result.", "assign(x, 5)\nx",
     "5"},
    {"assignadd", 2, B, "assignadd(name, value)",
     "What name += value calls: adds to a number variable, appends to a string one.",
     "x = 5\nx += 1\nx", "6"},
    {"assignsub", 2, B, "assignsub(name, value)",
     "What name -= value calls: subtracts from a number variable.", "x = 5\nx -= 2\nx", "3"},
    {"assignmul", 2, B, "assignmul(name, value)",
     "What name *= value calls: multiplies a number variable, repeats a string one.",
     "x = 5\nx *= 2\nx", "10"},
    {"assigndiv", 2, B, "assigndiv(name, value)",
     "What name /= value calls: divides a number variable.", "x = 5\nx /= 2\nx", "2.5"},
    // Added after the language's first 45, whose order stays.
    {"round", 1, U, "round(x, n)",
     "x rounded half away from zero to n decimals; without n to a whole number, and a negative "
     "n rounds to tens, hundreds, ...: round(1234, (-2)) is 1200 (the parentheses keep the "
     "minus a sign, see Commas). Without Precise Numbers it rounds the single-precision "
     "number's exact value: 2.675 is held as 2.67499995..., so round(2.675, 2) is 2.67; with "
     "them 2.675 is exact and the same call gives 2.68.",
     "round(87.40 / 3, 2)", "29.13"},
    {"len", 1, U, "len(text)",
     "The number of characters of text (UTF-8 code points; a byte that starts none counts as "
     "one); of a number, the number of characters Enter writes for it.",
     "len('Ada Lovelace')", "12"},
};
// The first 45 rows plus round and len make 47. The build stops when a row is added or dropped
// without changing this number, but two rows that trade places pass unnoticed, so the order has to
// be kept by hand.
static_assert(std::size(kBuiltins) == 47, "the built-ins, in their registration order");

// pi and e: read as variables are read, while no variable of the name is set.
constexpr KConstantEntry kConstants[] = {
    {"pi", 3.14159265358979323846, "3.141592653589793238462643383279503",
     "The ratio of a circle's circumference to its diameter, while no variable named pi is set "
     "(pi = 3 makes one, as any assignment does); with Precise Numbers to 34 digits.",
     "sin(30 * pi / 180)", "0.5"},
    {"e", 2.71828182845904523536, "2.718281828459045235360287471352662",
     "The base of the natural logarithm, exp(1), while no variable named e is set; with Precise "
     "Numbers to 34 digits.",
     "log(e)", "1"},
};

}  // namespace

// The span views the table itself, the same rows that RegisterBuiltins registers, so the reference
// text and the callable functions come from one place. The table has static storage: the view
// stays valid for the whole run and the caller frees nothing.
std::span<const KFunctionEntry> BuiltinFunctions() {
    // The array converts to a span that takes its length from the array type, so a new row is
    // included without a change here.
    return kBuiltins;
}

// A view of static rows, like BuiltinFunctions. Each row holds its value twice, as a double and as
// text of 34 digits, because a double cannot carry that many.
std::span<const KConstantEntry> BuiltinConstants() {
    return kConstants;
}

// Finds a constant by exact, case-sensitive name: "pi" gives the first row, "PI" gives null. It
// knows nothing of variables, so the rule that a set variable hides the constant has to be kept by
// the caller. The result points into the static table and is not to be freed.
const KConstantEntry* FindConstant(std::string_view name) {
    // The loop variable must stay a reference: its address is returned, and the address of a copy
    // would dangle once the loop ends.
    for (const KConstantEntry& c : kConstants)
        if (name == c.name) return &c;
    // Null is the ordinary answer for a name that is no constant, the empty name included; no
    // error is set here.
    return nullptr;
}

// Enters the built-ins into this interpreter, in table order. Until it has run, none of this
// table's names has been registered by it.
void KInterpreter::RegisterBuiltins() {
    // Only the name, the count and the callback are passed on; the reference text stays in the
    // table. The count for round is 1 although it may take two arguments: for round(2.675, 2) the
    // instruction's own arguments field says 2, and Round then pops x from the top and n from
    // under it. With one argument written, it leaves whatever lies below x alone.
    for (const KFunctionEntry& b : kBuiltins)
        RegisterFunction(b.name, b.argumentCount, b.callback);
}
