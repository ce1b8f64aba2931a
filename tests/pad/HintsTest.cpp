// Hints: each kind on lines that must have it, and lines of the same shape that must not.
#include "pad/help/Hints.h"

#include <gtest/gtest.h>

#include <string>

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/help/Explain.h"
#include "vm/KInterpreter.h"

namespace {

class Hints : public ::testing::Test {
protected:
    Hints() {
        pad.RegisterBuiltins();
        RegisterPadFunctions(pad);
    }

    // "kind: text", or "none".
    std::string Hint(const char* line) {
        const KHint h = HintFor(pad, line);
        return h.kind == KHint::None ? "none" : std::string(HintKindName(h.kind)) + ": " + h.text;
    }

    struct Row {
        const char* line;
        const char* hint;
    };
    void Check(std::initializer_list<Row> rows) {
        for (const Row& r : rows)
            EXPECT_EQ(Hint(r.line), r.hint) << r.line;
    }

    KInterpreter pad;
};

TEST_F(Hints, GroupingWhenUsualPrecedenceGivesAnotherValue) {
    Check({
        {"1200-450+300-75", "grouping: usual grouping gives 975"},
        {"(89.99-79.99)/79.99*100", "grouping: usual grouping gives 12.5016"},
        {"42.5/615*100", "grouping: usual grouping gives 6.91057"},
        {"10e3*4.7e-6", "grouping: usual grouping gives 0.047"},
        {"8/2*2", "grouping: usual grouping gives 8"},
        // An assignment: the value assigned.
        {"x = 1200-450+300-75", "grouping: usual grouping gives 975"},
        // Two trees, one value: no hint.
        {"2*3+4", "none"},
        {"1+2+3", "none"},
        {"2^3*2", "none"},
        {"1-2", "none"},
        {"x = 2*3+4", "none"},
        // The usual reading fails: nothing to compare.
        {"a = b = 3", "none"},
    });
}

TEST_F(Hints, NoGroupingUnderUsualPrecedence) {
    pad.usualPrecedence = true;
    Check({{"1200-450+300-75", "none"}, {"8/2*2", "none"}});
}

TEST_F(Hints, LeftOutNamesWhatWasNotEvaluated) {
    Check({
        {"249.90+19%", "left out: not evaluated: %"},
        {"5*", "left out: not evaluated: *"},
        {"1 2", "left out: not evaluated: 2"},
        {"1 2 3", "left out: not evaluated: 2 3"},
        {"(1 2) + 3", "left out: not evaluated: 2"},
        {"1 (2 + 3)", "left out: not evaluated: (2 + 3)"},
        {"1 + 'abc", "left out: not evaluated: + 'abc"},
        {"'C:\\dir\\'", "left out: not evaluated: 'C:\\dir\\'"},  // the whole line, silently
        // All of it evaluated: no hint.
        {"(1 + 2) * 3", "none"},
        {"max(1, 2)", "none"},
        {"-5 + 2", "none"},
        {"1 + 2 // a comment", "none"},
        {"'it''s'", "left out: not evaluated: 's'"},
    });
}

TEST_F(Hints, DigitsWhenTheWrittenNumberIsHalfACentOff) {
    Check({
        {"15234.56+1234.78-89.99",
         "digits: the number is 16379.35 (Precise Numbers write every digit)"},
        {"2^64", "digits: the number is 1.8446744e+19 (Precise Numbers write every digit)"},
        {"1234567", "digits: the number is 1234567 (Precise Numbers write every digit)"},
        {"1/3", "none"},   // 0.333333 is within half a cent
        {"1e20", "none"},  // written as it is
        {"123456.7", "digits: the number is 123456.7 (Precise Numbers write every digit)"},
        {"0.1 + 0.2", "none"},  // the float nearest 0.3 is written 0.3
        {"12.5", "none"},
    });
}

TEST_F(Hints, DigitsWithPreciseNumbersLookAtTheTwentyWritten) {
    pad.preciseNumbers = true;
    Check({
        {"2^100", "digits: the number is 1267650600228229401496703205376 (20 digits are written)"},
        {"2^64", "none"},
        {"15234.56+1234.78-89.99", "none"},
        {"1/3", "none"},
    });
}

TEST_F(Hints, LettersWhenAnOperatorLowerCasedCapitals) {
    Check({
        {"'Ada'+' '+'Lovelace'",
         "letters: an operator lower-cased 'Ada' (operators read strings in lower case)"},
        {"X = 1", "letters: an operator lower-cased 'X' (operators read strings in lower case)"},
        {"'ada'+' '+'lovelace'", "none"},
        {"s = 'Ada' + 'B'",
         "letters: an operator lower-cased 'Ada' (operators read strings in lower case)"},
        // Comparisons and searches read strings in lower case by design: a number shows no loss.
        {"'B' == 'b'", "none"},
        {"contains('Hello', 'ELL')", "none"},
        {"find('Hello', 'l')", "none"},
        {"toupper('ada')", "none"},  // a function of one argument keeps case
        {"'Ada'", "none"},
    });
}

// One hint per line, the first that applies; none for a line that fails.
TEST_F(Hints, OrderAndErrors) {
    Check({
        {"1200-450+300-75 7", "grouping: usual grouping gives 975"},
        {"'A' + 'b' 2", "left out: not evaluated: 2"},
        {"sqrt(16) + foo", "none"},
        {"1 + foo", "none"},
        {"", "none"},
        {"   ", "none"},
    });
}

// Nothing of the pad changes: its variables, # and their values.
TEST_F(Hints, ChangeNothing) {
    ASSERT_TRUE(pad.CompileAndRun("x = 5"));
    EXPECT_EQ(Hint("x = x * 2 + 1 - 1"), "none");
    EXPECT_EQ(Hint("y = 1200-450+300-75"), "grouping: usual grouping gives 975");
    EXPECT_EQ(pad.FindVar("y"), -1);
    ASSERT_TRUE(pad.CompileAndRun("x"));
    EXPECT_EQ(pad.stack.Last().number, 5);
}

// The explanation (F2, lintrel-eval --explain) says it on a line of its own.
TEST_F(Hints, ExplanationShowsTheHint) {
    const std::string text = ExplanationText(ExplainLine(pad, "5*"), false);
    EXPECT_NE(text.find("\nhint:       not evaluated: *\n"), std::string::npos) << text;
    EXPECT_EQ(ExplanationText(ExplainLine(pad, "1+2"), false).find("hint:"), std::string::npos);
}

// A hint maker reuses its scratch interpreters from line to line: over a session of lines (the
// same rows as above), it says what HintFor says of each, with the pad as it stands then.
TEST(HintMaker, SaysWhatHintForSays) {
    KInterpreter pad;
    pad.RegisterBuiltins();
    RegisterPadFunctions(pad);
    KHintMaker maker(pad);
    const char* lines[] = {
        "x = 1200",          "x-450+300-75", "y = 'Ada' + 'B'", "y + x", "5*", "2^64", "1 2", "#",
        "x = x * 2 + 1 - 1", "foo",          "x-450+300-75",    "pi * 2"};
    for (const bool usual : {false, true}) {
        pad.usualPrecedence = usual;
        for (const char* line : lines) {
            const KHint plain = HintFor(pad, line);
            const KHint made = maker.For(line, nullptr);
            EXPECT_EQ(made.kind, plain.kind) << line;
            EXPECT_EQ(made.text, plain.text) << line;
            pad.CompileAndRun(line);
        }
    }
}

// On a pad: Enter and Recalculate put each typed line's hint on the first result line under it;
// an error line, an edited result and a line without a hint have none.
class PadHints : public ::testing::Test {
protected:
    PadHints() {
        in.RegisterBuiltins();
        RegisterPadFunctions(in);
        pad.UseHints([this](std::string_view line, KResultBlock& above) {
            return maker.For(line, &above).text;
        });
    }
    void Type(const char* line) {
        box.text += line;
        const int end = static_cast<int>(box.text.size());
        box.SetSelection(end, end);
        pad.OnEnter();
    }
    // Every line's hint, "-" where it has none.
    std::string Hints() {
        std::string all;
        for (int i = 0; i < box.LineCount(); ++i) {
            const std::string h = box.GetLineHint(i);
            all += (h.empty() ? "-" : h) + "|";
        }
        return all;
    }
    KInterpreter in;
    KMemoryTextBox box;
    KPad pad{box, in};
    KHintMaker maker{in};
};

TEST_F(PadHints, EnterAndRecalculatePlaceThem) {
    Type("a = 1200");
    Type("a-450+300-75");
    Type("'s' + foo");
    Type("1 2");
    EXPECT_EQ(box.text,
              "a = 1200\r\na-450+300-75\r\n375\r\n's' + foo\r\nUnknown variable foo.2 "
              "vars:(a=1200.000000) "
              "(#=375.000000)  at Op 0/3\r\n1 2\r\n1\r\n");
    EXPECT_EQ(Hints(), "-|-|usual grouping gives 975|-|-|-|not evaluated: 2|-|");
    // The first line changed: F5 brings the grouping hint up to date, the other stays.
    box.SetSelection(0, 8);
    box.ReplaceSelection("a = 10");
    pad.Recalculate();
    EXPECT_EQ(Hints(), "-|-|usual grouping gives -215|-|-|-|not evaluated: 2|-|");
    // An edited result is typed input: its hint goes with its mark.
    const size_t one = box.text.rfind("\r\n1\r\n") + 2;
    box.SetSelection(static_cast<int>(one), static_cast<int>(one) + 1);
    box.ReplaceSelection("7");
    EXPECT_EQ(box.GetLineHint(6), "");
    // Without hints Recalculate leaves them as they were (the window hides them).
    pad.UseHints(nullptr);
    pad.Recalculate();
    EXPECT_EQ(box.GetLineHint(2), "usual grouping gives -215");
}

// A pad opened on text an earlier run typed: its variables and # come back as Recalculate would
// compute them, the text stays as it is, and results that stand get their hints.
TEST_F(PadHints, RestoredVariablesOfAnOpenedPad) {
    const std::string text =
        "rent = 1300.25\r\nrent * 12\r\n15603\r\nnote\r\nx = 1200-450+300-75\r\n"
        "x + 1\r\n999\r\n";
    box.SetBytes(text);
    box.SetLineKind(2, KLineKind::Result);
    box.SetLineKind(3, KLineKind::Note);
    box.SetLineKind(6, KLineKind::Result);  // stale: x + 1 is 376 now
    box.SetSelection(3, 3);
    pad.RestoreVariables();
    EXPECT_EQ(box.text, text);
    int start = 0, end = 0;
    box.GetSelection(start, end);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(Hints(), "-|-|-|-|-|-|-|-|");  // neither result has a hint; the stale one is left
    KString last;
    ASSERT_TRUE(pad.LastResultText(last));
    EXPECT_STREQ(last.CStr(), "376");
    box.SetSelection(static_cast<int>(box.text.size()), static_cast<int>(box.text.size()));
    Type("rent * 2");
    EXPECT_TRUE(box.text.ends_with("rent * 2\r\n2600.5\r\n")) << box.text;

    // A result that stands gets its hint.
    KMemoryTextBox other;
    other.SetBytes("1200-450+300-75\r\n375\r\n");
    other.SetLineKind(1, KLineKind::Result);
    KPad reopened(other, in);
    reopened.UseHints([this](std::string_view line, KResultBlock& above) {
        return HintFor(in, line, &above).text;
    });
    reopened.RestoreVariables();
    EXPECT_EQ(other.GetLineHint(1), "usual grouping gives 975");
}

}  // namespace
