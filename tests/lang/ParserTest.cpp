// The parser's passes: precedence by pass order, calls, prefix operators, what stays
// unbound, and deep nesting.
#include "lang/KParser.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "lang/Dump.h"

namespace {

std::string Tree(const char* text, bool usualPrecedence = false) {
    KParser parser;
    parser.usualPrecedence = usualPrecedence;
    std::unique_ptr<ParseNode> root(parser.Parse(text));
    return DumpTree(root.get());
}

TEST(Parser, Trees) {
    struct Case {
        const char* line;
        const char* tree;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"1+2*3", "add(1, mul(2, 3))"},
        // every operator is a level of its own, left-associative within itself
        {"8/2*2", "div(8, mul(2, 2))"},
        {"1-2+3", "sub(1, add(2, 3))"},
        {"8/2/2", "div(div(8, 2), 2)"},
        {"2^3^2", "pow(pow(2, 3), 2)"},
        {"-2^2", "pow(neg(2), 2)"},
        {"a < b && c < d", "less(less(a, logand(b, c)), d)"},
        {"a < b == c", "less(a, equal(b, c))"},
        {"a & b | c", "binor(binand(a, b), c)"},
        {"a || b && c", "logor(a, logand(b, c))"},
        {"x = 5", "assign(x, 5)"},
        {"x += 1", "assignadd(x, 1)"},
        {"x -= 1", "assignsub(x, 1)"},
        {"x *= 1", "assignmul(x, 1)"},
        {"x /= 1", "assigndiv(x, 1)"},
        {"x ^= 1", "assignpow(x, 1)"},
        {"x %= 1", "assignmod(x, 1)"},
        {"a = b = 3", "assign(assign(a, b), 3)"},
        {"y = 2 * (x + 1)", "assign(y, mul(2, group(add(x, 1))))"},
        // calls
        {"f(1, 2)", "f(1, 2)"},
        {"f(1 2)", "f(1, 2)"},
        {"f()", "f()"},
        {"f (1)", "f(1)"},
        {"f(1, -2)", "f(sub(1, 2))"},
        {"f(-1, 2)", "f(neg(1), 2)"},
        {"f(1)(2)", "f(1) group(2)"},
        {"f(g(x), 'a')", "f(g(x), 'a')"},
        // several top-level nodes, unmatched parentheses and unbound operators
        {"1 2", "1 2"},
        {"(1)(2)", "group(1) group(2)"},
        {"(1, 2)", "group(1, 2)"},
        {"(1+2", "( add(1, 2)"},
        {"((1)", "( ( 1 )"},
        {"1)", "1 )"},
        {") ((x))", ") ( group(x) )"},  // below depth 0 nothing pairs
        {") (x))", ") ( x ) )"},
        {"1+", "1 +"},
        {"--x", "neg(-) x"},
        {"a $ b ? c", "a $ b ? c"},
        // two-character operators may stand apart
        {"a < = b", "lessequal(a, b)"},
        {"x==-1", "equal(x, neg(1))"},
        {"x = -1", "assign(x, neg(1))"},
        {"!x", "not(x)"},
        {"~x", "inv(x)"},
        {"-x", "neg(x)"},
        {"1 - -2", "sub(1, neg(2))"},
        // strings keep their backslashes; commas and other punctuation take no part
        {R"('a\'b')", R"('a\'b')"},
        {"'ab'", "'ab'"},
        {"\"ab\" + 'cd'", "add('ab', 'cd')"},
        {"a; b", "a b"},
        {"[1] {2} : 3", "1 2 3"},
        {"1 /* two */ + 2", "add(1, 2)"},
        {"# * 2", "mul(#, 2)"},
    };
    for (auto c : cases)
        EXPECT_EQ(Tree(c.line), c.tree) << c.line;
}

// The same passes with the usual table of levels: C's grouping, a signed exponent in the
// number, a sign after a comma; everything else reads as without it.
TEST(Parser, UsualPrecedenceTrees) {
    struct Case {
        const char* line;
        const char* tree;
    } cases[] = {
        {"8/2*2", "mul(div(8, 2), 2)"},
        {"1-2+3", "add(sub(1, 2), 3)"},
        {"1+2*3", "add(1, mul(2, 3))"},
        {"7 % 3 * 2 / 4", "div(mul(mod(7, 3), 2), 4)"},
        {"2^3^2", "pow(2, pow(3, 2))"},
        {"2^3^2^1", "pow(2, pow(3, pow(2, 1)))"},
        {"-2^2", "pow(neg(2), 2)"},  // a prefix operator still binds tightest
        {"1 < 2 && 5 < 4", "logand(less(1, 2), less(5, 4))"},
        {"a < b == c", "equal(less(a, b), c)"},
        {"a == b != c", "notequal(equal(a, b), c)"},
        {"a <= b > c >= d", "greaterequal(greater(lessequal(a, b), c), d)"},
        {"a & b | c & d", "binor(binand(a, b), binand(c, d))"},
        {"a || b && c | d", "logor(a, logand(b, binor(c, d)))"},
        {"x = 1 + 2 * 3", "assign(x, add(1, mul(2, 3)))"},
        {"a = b = 3", "assign(a, assign(b, 3))"},
        {"x += y -= 2", "assignadd(x, assignsub(y, 2))"},
        {"y = 2 * (x + 1)", "assign(y, mul(2, group(add(x, 1))))"},
        {"1e-3", "1e-3"},
        {"2 * 1e-3 + 1", "add(mul(2, 1e-3), 1)"},
        {"max(1, -2)", "max(1, neg(2))"},
        {"max(1, - 2)", "max(1, neg(2))"},
        {"f(1 -2)", "f(sub(1, 2))"},  // without a comma the minus still subtracts
        {"f(1, !x, ~y)", "f(1, not(x), inv(y))"},
        {"f(a, -b - c)", "f(a, sub(neg(b), c))"},
        {"1 +", "1 +"},
        {"* 2", "* 2"},
        {"1 2 + 3", "1 add(2, 3)"},
        {"(1+2", "( add(1, 2)"},
        {"y + (x = 5)", "add(y, group(assign(x, 5)))"},
    };
    for (auto c : cases)
        EXPECT_EQ(Tree(c.line, true), c.tree) << c.line;
}

// A parser reuses the nodes of the trees it deleted: its trees stay those of a fresh parser.
TEST(Parser, ReusedNodesGiveTheSameTrees) {
    const char* lines[] = {"f(1, -2) + 'a'", "y + (x = 5)", "((1)",       "--x",
                           "8/2*2",          "-(a)",        "g()",        "1 2",
                           "a < = b",        "s = 'x' * 3", "max(1, -2)", ""};
    for (bool usual : {false, true}) {
        KParser reused;
        reused.usualPrecedence = usual;
        for (int round = 0; round < 3; ++round) {
            for (const char* line : lines) {
                ParseNode* tree = reused.Parse(line);
                EXPECT_EQ(DumpTree(tree), Tree(line, usual)) << line;
                reused.DeleteTree(tree);
            }
        }
    }
}

TEST(Parser, TokenListKeepsTheLastScan) {
    KParser parser;
    delete parser.Parse("  a + 1");
    ASSERT_EQ(parser.tokens.count, 5);  // leading whitespace dropped, inner kept
    EXPECT_EQ(parser.tokens[0].kind, TK_Ident);
    EXPECT_EQ(parser.tokens[1].kind, TK_Whitespace);
    delete parser.Parse("b");
    EXPECT_EQ(parser.tokens.count, 1);
}

TEST(Parser, DeepNestingNeedsNoDeepStack) {
    const int depth = 100000;
    std::string open(depth, '('), close(depth, ')');
    std::string nested = open + "1" + close;
    std::string tree = Tree(nested.c_str());
    EXPECT_EQ(tree.size(), depth * 7 + 1u);  // "group(" ... ")" around 1

    // A minus first in its list, or after an operator, is a prefix: so every third one binds
    // the minus after it, and the ones between subtract, left to right.
    std::string minus(depth, '-');
    minus += "x";
    const int subtractions = (depth - 1) / 3;
    std::string expected;
    for (int i = 0; i < subtractions; ++i)
        expected += "sub(";
    expected += "neg(-)";
    for (int i = 1; i < subtractions; ++i)
        expected += ", neg(-))";
    expected += ", neg(x))";
    ASSERT_EQ(depth % 3, 1);
    EXPECT_EQ(Tree(minus.c_str()), expected);

    std::string calls;
    for (int i = 0; i < depth; ++i)
        calls += "f(";
    calls += "1" + close;
    tree = Tree(calls.c_str());
    EXPECT_EQ(tree.substr(0, 6), "f(f(f(");

    EXPECT_EQ(Tree(open.c_str()).size(), 2u * depth - 1);
}

// Parse runs the passes list by list in one walk; the passes, run one after another over the
// whole tree in the order the language defines, must give the same tree for any line. Lines of
// random tokens (numbers, names, strings, every operator, parentheses, commas) find the places
// where the two could part.
TEST(Parser, OneWalkGivesTheTreeOfThePassesInTurn) {
    const char* const pieces[] = {
        "1",  "2.5", "x", "f",  "sin", "'s'", "\"t\"", "(",  ")",  "(",  ")",   ",",  "-", "!",
        "~",  "+",   "*", "/",  "^",   "%",   "&",     "|",  "&&", "||", "==",  "!=", "<", ">",
        "<=", ">=",  "=", "+=", "-=",  "*=",  "/=",    "^=", "%=", " ",  "max", "1e", "3"};
    std::mt19937 random(20261214);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 14);
    KParser fused, passes;
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        for (int n = length(random); n > 0; --n) {
            line += pieces[piece(random)];
            if (random() % 3 == 0) line += ' ';
        }
        std::unique_ptr<ParseNode> one(fused.Parse(line.c_str()));
        std::unique_ptr<ParseNode> each(passes.Flatten(line.c_str()));
        passes.GroupParens(each.get());
        passes.JoinCalls(each.get());
        passes.ApplyUnary(each.get());
        passes.JoinOperators(each.get());
        for (const KBinaryOperator& op : kBinaryOperators)
            passes.ApplyBinary(each.get(), op.op, op.function);
        ASSERT_EQ(DumpTree(one.get()), DumpTree(each.get())) << line;
    }
}

}  // namespace
