// The operators of the language: the prefix operators, the two-character operators that
// adjacent operator characters form, and the binary operators with the function each calls.
//
// The binary table is the order of the parser's binary passes, tightest first: every
// operator is a level of its own. Its last column marks the assignments, whose left operand is
// passed to the function as the variable's name rather than its value. A second table of
// levels, kUsualLevels, groups the same operators as C does; the parser follows it when asked
// for usual precedence.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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

// The operators that take their target by name all call functions named assign...
constexpr bool TargetsAreAssignments() {
    for (const KBinaryOperator& b : kBinaryOperators) {
        if (!b.targetByName) continue;
        const char* a = "assign";
        for (int i = 0; i < 6; ++i)
            if (b.function[i] != a[i]) return false;
    }
    return true;
}
static_assert(TargetsAreAssignments());
static_assert(kBinaryLevels == 23, "one parser pass per binary operator");
// Each level is a bit of the parser's set of levels present in a tree.
static_assert(kBinaryLevels <= 32);

// The row of kBinaryOperators whose operator is written text ("+", "<="), or -1.
constexpr int BinaryRowSearch(const char* text) {
    for (int i = 0; i < kBinaryLevels; ++i) {
        const char* op = kBinaryOperators[i].op;
        if (op[0] == text[0] && op[1] == text[1] && (op[1] == 0 || text[2] == 0)) return i;
    }
    return -1;
}

// The rows of the one-character operators by character, -1 for the others; built from the
// table, so it cannot disagree with it. The parser asks for the row of every operator node.
constexpr std::array<int8_t, 256> MakeSingleCharRows() {
    std::array<int8_t, 256> rows{};
    for (int c = 0; c < 256; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        rows[c] = static_cast<int8_t>(c == 0 ? -1 : BinaryRowSearch(text));
    }
    return rows;
}
inline constexpr std::array<int8_t, 256> kSingleCharRows = MakeSingleCharRows();

constexpr int BinaryRowOf(const char* text) {
    if (text[0] != 0 && text[1] == 0) return kSingleCharRows[static_cast<unsigned char>(text[0])];
    return BinaryRowSearch(text);
}

// One binary pass of the parser: the operators it binds (bit i for row i of kBinaryOperators)
// and the direction in which a run of them groups.
struct KOperatorLevel {
    uint32_t operators;
    bool rightToLeft;
};

// The rows of the operators written in the blank-separated list ops ("* / %").
constexpr uint32_t OperatorsOf(const char* ops) {
    uint32_t set = 0;
    char op[3] = {};
    int n = 0;
    for (const char* c = ops;; ++c) {
        if (*c != ' ' && *c != 0) {
            op[n++] = *c;
            continue;
        }
        op[n] = 0;
        if (n > 0) set |= 1u << BinaryRowOf(op);  // an unknown operator fails to compile
        n = 0;
        if (*c == 0) return set;
    }
}

// The language's own levels: every operator a level of its own, in table order, left to right.
constexpr std::array<KOperatorLevel, kBinaryLevels> MakeOwnLevels() {
    std::array<KOperatorLevel, kBinaryLevels> levels{};
    for (int i = 0; i < kBinaryLevels; ++i)
        levels[i] = {1u << i, false};
    return levels;
}
inline constexpr std::array<KOperatorLevel, kBinaryLevels> kOwnLevels = MakeOwnLevels();

// Usual precedence, as in C and other calculators: "^" right to left; multiplicative;
// additive; relational; equality; "&"; "|"; "&&"; "||"; and the assignments last, right to
// left as in C (a = b = 3 reads as a = (b = 3)).
inline constexpr KOperatorLevel kUsualLevels[] = {
    {OperatorsOf("^"), true},      {OperatorsOf("* / %"), false},
    {OperatorsOf("+ -"), false},   {OperatorsOf("< > <= >="), false},
    {OperatorsOf("== !="), false}, {OperatorsOf("&"), false},
    {OperatorsOf("|"), false},     {OperatorsOf("&&"), false},
    {OperatorsOf("||"), false},    {OperatorsOf("= += -= *= /= ^= %="), true},
};

// Every operator has exactly one usual level.
constexpr bool EachOperatorOnce(const KOperatorLevel* levels, int n) {
    uint32_t seen = 0;
    for (int i = 0; i < n; ++i) {
        if (seen & levels[i].operators) return false;
        seen |= levels[i].operators;
    }
    return seen == (1u << kBinaryLevels) - 1;
}
static_assert(EachOperatorOnce(kUsualLevels, static_cast<int>(std::size(kUsualLevels))));

// The row of the binary operator whose function is named `function`, or null.
const KBinaryOperator* BinaryOperatorOf(const char* function);

// Whether a call of `function` takes its first argument as a variable's name.
inline bool TakesTargetByName(const char* function) {
    // The names of all of them begin so; every call is asked, so the common answer is quick.
    if (function[0] != 'a' || std::strncmp(function, "assign", 6) != 0) return false;
    const KBinaryOperator* row = BinaryOperatorOf(function);
    return row && row->targetByName;
}
