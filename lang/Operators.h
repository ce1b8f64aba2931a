// The operators of the language: the prefix operators, the two-character operators that
// adjacent operator characters form, and the binary operators with the function each calls.
//
// The binary table is the order of the parser's binary passes, tightest first: every
// operator is a level of its own. Its last column marks the assignments, whose left operand is
// passed to the function as the variable's name rather than its value.
#pragma once

#include <iterator>

struct KPrefixOperator {
    const char* op;
    const char* function;
};

inline constexpr KPrefixOperator kPrefixOperators[] = {{"-", "neg"}, {"!", "not"}, {"~", "inv"}};

// Two adjacent operator characters that read as one operator.
inline constexpr const char* kOperatorPairs[] = {
    "==", "<=", ">=", "!=", "+=", "-=", "*=", "/=", "%=", "^=", "&&", "||"};

struct KBinaryOperator {
    const char* op;
    const char* function;
    bool targetByName;     // the left operand names the variable to set
    const char* compound;  // for a compound assignment, the function it applies to the variable
};

inline constexpr KBinaryOperator kBinaryOperators[] = {
    {"^", "pow", false, nullptr},
    {"*", "mul", false, nullptr},
    {"/", "div", false, nullptr},
    {"%", "mod", false, nullptr},
    {"+", "add", false, nullptr},
    {"-", "sub", false, nullptr},
    {"&", "binand", false, nullptr},
    {"|", "binor", false, nullptr},
    {"&&", "logand", false, nullptr},
    {"||", "logor", false, nullptr},
    {"==", "equal", false, nullptr},
    {"!=", "notequal", false, nullptr},
    {"<", "less", false, nullptr},
    {">", "greater", false, nullptr},
    {"<=", "lessequal", false, nullptr},
    {">=", "greaterequal", false, nullptr},
    {"=", "assign", true, nullptr},
    {"+=", "assignadd", true, "add"},
    {"-=", "assignsub", true, "sub"},
    {"*=", "assignmul", true, "mul"},
    {"/=", "assigndiv", true, "div"},
    // These two read their left operand like any other, and the machine has no function of
    // either name: a line using them fails with "Function ... not implemented".
    {"^=", "assignpow", false, nullptr},
    {"%=", "assignmod", false, nullptr},
};
inline constexpr int kBinaryLevels = static_cast<int>(std::size(kBinaryOperators));
static_assert(kBinaryLevels == 23, "one parser pass per binary operator");
// Each level is a bit of the parser's set of levels present in a tree.
static_assert(kBinaryLevels <= 32);

// The row of the binary operator whose function is named `function`, or null.
const KBinaryOperator* BinaryOperatorOf(const char* function);

// Whether a call of `function` takes its first argument as a variable's name.
inline bool TakesTargetByName(const char* function) {
    const KBinaryOperator* row = BinaryOperatorOf(function);
    return row && row->targetByName;
}
