// Completion: the word at the caret, what is offered for it, when the list opens by itself,
// what accepting inserts.
#include "pad/help/Completion.h"

#include <gtest/gtest.h>

#include <string>

#include "pad/PadFunctions.h"
#include "vm/KInterpreter.h"

namespace {

class Completion : public ::testing::Test {
protected:
    Completion() {
        pad.RegisterBuiltins();
        RegisterPadFunctions(pad);
    }

    // The labels offered for prefix, separated by " | ".
    std::string Offered(const char* prefix) {
        std::string out;
        for (const KCompletion& c : CompletionsFor(pad, prefix))
            out += (out.empty() ? "" : " | ") + c.label;
        return out;
    }

    KInterpreter pad;
};

// "|" marks the caret in the line; the expected word is given as the text it spans.
TEST(CompletionWord, TheIdentifierAtTheCaret) {
    struct Case {
        const char* line;
        const char* word;  // null: no word
        bool inComment = false;
    } cases[] = {
        {"sq|", "sq"},
        {"1 + sq|", "sq"},
        {"s|qrt(2)", "sqrt"},  // inside a word: the whole word
        {"sqrt|(2)", "sqrt"},
        {"ab|+cd", "ab"},
        {"ab+|cd", "cd"},
        {"x1.y|", "x1.y"},
        {"#|", "#"},
        {"_a|", "_a"},
        {"|", nullptr},
        {"1 + |", nullptr},
        {"2sq|", nullptr},  // a number: 2sq reads as one number
        {"1e|", nullptr},   // a number
        {"'sq|", nullptr},  // inside an unclosed string
        {"'a' + 'sq|'", nullptr},
        {"// sq|", nullptr},  // inside a comment
        {"/* sq|", nullptr},
        {"/* x */ sq|", "sq"},
        {"sq| */ x", nullptr, true},  // a block comment goes on from the line above
        {"*/ sq|", "sq", true},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        const size_t bar = line.find('|');
        line.erase(bar, 1);
        const KCompletionWord w = CompletionWordAt(line, static_cast<int>(bar), c.inComment, false);
        const std::string got = w.Found() ? line.substr(static_cast<size_t>(w.start),
                                                        static_cast<size_t>(w.end - w.start))
                                          : "<none>";
        EXPECT_EQ(got, c.word ? c.word : "<none>") << c.line;
    }
}

TEST(CompletionWord, CaretOutsideTheLineFindsNothing) {
    EXPECT_FALSE(CompletionWordAt("sq", -1, false, false).Found());
    EXPECT_FALSE(CompletionWordAt("sq", 3, false, false).Found());
    EXPECT_TRUE(CompletionWordAt("sq", 2, false, false).Found());
}

// After a multi-byte character the offsets are bytes of the line.
TEST(CompletionWord, OffsetsAreBytes) {
    const std::string line = "'\xe2\x82\xac' + ab";
    const KCompletionWord w = CompletionWordAt(line, static_cast<int>(line.size()), false, false);
    ASSERT_TRUE(w.Found());
    EXPECT_EQ(w.start, static_cast<int>(line.size()) - 2);
    EXPECT_EQ(w.end, static_cast<int>(line.size()));
}

TEST_F(Completion, OffersFunctionsWithTheirCalls) {
    EXPECT_EQ(Offered("sq"), "sqrt(x)");
    EXPECT_EQ(Offered("SQ"), "sqrt(x)");  // letters match without regard to case
    EXPECT_EQ(Offered("hex"), "hex2int(text)");
    EXPECT_EQ(Offered("fi"), "find(text, part)");
    EXPECT_EQ(Offered("he"), "help() | hex2int(text)");
    EXPECT_EQ(Offered("zz"), "");
    // The functions behind the operators are not offered: nobody types add(1, 2).
    EXPECT_EQ(Offered("ad"), "");
    EXPECT_EQ(Offered("assign"), "");
    EXPECT_EQ(Offered("neg"), "");
}

TEST_F(Completion, OffersVariablesWithTheirValues) {
    ASSERT_TRUE(pad.CompileAndRun("rate = 1.27"));
    ASSERT_TRUE(pad.CompileAndRun("radius = 'big'"));
    pad.SetStringVar("rows", KString(std::string(100, 'x').c_str()));
    pad.SetStringVar("raw", "a\nb");
    pad.SetNumberVar("#", 6);
    EXPECT_EQ(Offered("ra"), "radius = 'big' | rate = 1.27 | raw = 'a\\nb'");
    EXPECT_EQ(Offered("row"), "rows = '" + std::string(40, 'x') + "\xe2\x80\xa6'");
    EXPECT_EQ(Offered("#"), "# = 6");
    // A function and a variable of the same name are both offered, the function first.
    ASSERT_TRUE(pad.CompileAndRun("sqrt = 2"));
    EXPECT_EQ(Offered("sqr"), "sqrt(x) | sqrt = 2");
    const std::vector<KCompletion> all = CompletionsFor(pad, "");
    EXPECT_EQ(all.front().name, "#");  // everything, "#" included
    // 26 callable built-ins, 5 pad functions, the constants pi and e, 6 variables
    EXPECT_EQ(all.size(), 31u + 2u + 6u);
}

TEST_F(Completion, KindsAndDescriptions) {
    ASSERT_TRUE(pad.CompileAndRun("x = 1"));
    const auto sqrt = CompletionsFor(pad, "sqrt");
    ASSERT_EQ(sqrt.size(), 1u);
    EXPECT_EQ(sqrt[0].kind, KCompletion::Builtin);
    EXPECT_FALSE(sqrt[0].description.empty());
    EXPECT_EQ(CompletionsFor(pad, "int2")[0].kind, KCompletion::HostFunction);
    EXPECT_EQ(CompletionsFor(pad, "x")[0].kind, KCompletion::Variable);
}

// Only names the interpreter has are offered: without functions, the constants it reads.
TEST(CompletionOffer, AnEmptyInterpreterOffersOnlyTheConstants) {
    KInterpreter empty;
    std::string names;
    for (const KCompletion& c : CompletionsFor(empty, ""))
        names += c.name + " ";
    EXPECT_EQ(names, "e pi ");
}

// A constant is offered until a variable takes its name; then the variable is.
TEST_F(Completion, ConstantsGiveWayToVariables) {
    EXPECT_EQ(Offered("p"), "pi");
    ASSERT_TRUE(pad.CompileAndRun("pi = 3"));
    EXPECT_EQ(Offered("p"), "pi = 3");
}

TEST_F(Completion, OpensByItselfAfterTwoCharactersThatMatch) {
    ASSERT_TRUE(pad.CompileAndRun("value = 5"));
    struct Case {
        const char* line;  // "|" marks the caret
        bool opens;
    } cases[] = {
        {"sq|", true},  {"s|", false},    {"va|", true},     {"value|", false},  // only itself
        {"zz|", false}, {"s|qrt", false}, {"sq|rt", false},  // not at the word's end
        {"Sq|", true},  {"'sq|", false},  {"1 + va|", true}, {"va| + 1", true},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        const size_t bar = line.find('|');
        line.erase(bar, 1);
        const int caret = static_cast<int>(bar);
        const KCompletionWord w = CompletionWordAt(line, caret, false, false);
        const std::string prefix = w.Found() ? line.substr(static_cast<size_t>(w.start),
                                                           static_cast<size_t>(caret - w.start))
                                             : "";
        EXPECT_EQ(CompletesByItself(w, caret, line, CompletionsFor(pad, prefix)), c.opens)
            << c.line;
    }
}

TEST_F(Completion, InsertedText) {
    ASSERT_TRUE(pad.CompileAndRun("value = 5"));
    const KCompletion sqrt = CompletionsFor(pad, "sqrt")[0];
    const KCompletion help = CompletionsFor(pad, "help")[0];
    const KCompletion value = CompletionsFor(pad, "value")[0];
    EXPECT_EQ(CompletionInsert(sqrt, 0), "sqrt(");
    EXPECT_EQ(CompletionInsert(sqrt, ' '), "sqrt(");
    EXPECT_EQ(CompletionInsert(sqrt, '('), "sqrt");  // the parenthesis is there already
    EXPECT_EQ(CompletionInsert(help, 0), "help()");
    EXPECT_EQ(CompletionInsert(value, 0), "value");
    EXPECT_EQ(CompletionInsert(value, '('), "value");
}

}  // namespace
