// The pad with precise numbers: what Enter writes and keeps in "#", the pad's own functions,
// the explanation and the reference, and the choice kept in the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/help/Completion.h"
#include "pad/help/Explain.h"
#include "pad/help/Reference.h"
#include "pad/state/PadChoices.h"
#include "vm/KInterpreter.h"

namespace {

// Runs lines through a pad on an in-memory text box, with the interpreter's precise numbers
// switched on, and compares the exact text that comes out. The fixture joins box, interpreter and
// pad, and googletest builds a new one for each test. Within a test the rows share that
// interpreter, so variables and "#" carry over from row to row and the order of rows matters.
class PrecisePad : public ::testing::Test {
protected:
    PrecisePad() : pad(box, interpreter) {
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
        interpreter.preciseNumbers = true;
    }

    // Types line on an empty pad and presses Enter at its end; gives what Enter wrote.
    std::string Enter(const char* line) {
        box.SetText(line);
        const int end = static_cast<int>(box.text.size());
        box.SetSelection(end, end);
        pad.OnEnter();
        // Enter puts CR LF after the line, then the result with its own CR LF. For "1/3" end is 3,
        // so the result starts at 5, and the next step cuts the last two characters. An assignment
        // writes no result, which leaves an empty string here.
        std::string written = box.text.substr(static_cast<size_t>(end) + 2);
        return written.empty() ? "(nothing)" : written.substr(0, written.size() - 2);
    }

    // Box and interpreter stand before pad because members are constructed in this order and pad
    // is given both.
    KMemoryTextBox box;
    KInterpreter interpreter;
    KPad pad;
};

TEST_F(PrecisePad, EnterWritesTwentyDigitsAndKeepsThePreciseValue) {
    // Rows lean on earlier ones: "# + 1" needs the 2^64 above it, "# * 3 == 1" gives 0 because the
    // kept third times 3 stays below 1, and the message for nope lists the x set two rows before.
    struct Case {
        const char* line;
        const char* written;
    } cases[] = {
        {"123456.78 + 0.01", "123456.79"},
        {"2^64", "18446744073709551616"},
        {"# + 1", "18446744073709551617"},  // "#" holds the value, not its text
        {"1/3", "0.33333333333333333333"},
        {"# * 3 == 1", "0"},
        {"10^-7", "1e-07"},
        {"'Text'", "Text"},
        {"x = 1", "(nothing)"},
        {"#", "0"},
        {"nope", "Unknown variable nope.2 vars:(#=0.000000) (x=1.000000)  at Op 0/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enter(c.line), c.written) << c.line;
    // 16777217 is 2^24 + 1, the first whole number that single precision cannot hold; it would
    // round to 16777216.
    Enter("16777217");
    KString last;
    ASSERT_TRUE(pad.LastResultText(last));
    EXPECT_STREQ(last.CStr(), "16777217");
    // The completion list shows a variable's value as Enter writes it.
    const std::vector<KCompletion> offered = CompletionsFor(interpreter, "#");
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].label, "# = 16777217");
}

// sum() and avg() add the results above in precise numbers, as + adds them; a result written in
// single precision's way (an infinity, a NaN) counts as it is.
TEST_F(PrecisePad, SumAndAvgAddPrecisely) {
    // The text 'ab' does not stop a sum: the row still gives inf. An empty block averages to 0
    // instead of dividing by zero.
    struct Case {
        std::vector<const char*> above;  // result lines of the block above
        const char* line;
        const char* written;
    } cases[] = {
        {{"0.1", "0.2"}, "sum() == 0.3", "1"},
        {{"123456789.123456789", "0.000000001"}, "sum()", "123456789.12345679"},
        {{"1", "1", "2"}, "avg()", "1.3333333333333333333"},
        {{"18446744073709551616", "1"}, "sum()", "18446744073709551617"},
        {{"5", "'ab'", "inf"}, "sum()", "inf"},
        {{"-inf", "inf"}, "sum()", "-nan"},
        {{}, "avg()", "0"},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const char* r : c.above)
            text += std::string(r) + "\r\n";
        text += c.line;
        box.SetText(text.c_str());
        // Marked by hand, because SetText put these lines in and Enter did not write them as
        // results.
        for (size_t i = 0; i < c.above.size(); ++i)
            box.SetLineKind(static_cast<int>(i), KLineKind::Result);
        const int end = static_cast<int>(box.text.size());
        box.SetSelection(end, end);
        pad.OnEnter();
        EXPECT_EQ(box.text, text + "\r\n" + c.written + "\r\n") << c.line;
    }
}

TEST_F(PrecisePad, HexFunctionsTruncateThePreciseValue) {
    // int2hex cuts fractions toward zero, so -3.9 becomes -3, and shows the low 32 bits: 2^32 + 1
    // leaves 1. hex2int clamps to the signed 32-bit range, so ffffffff gives 2147483647, and it
    // reads the number 10 as hex digits, which is 16.
    struct Case {
        const char* line;
        const char* written;
    } cases[] = {
        {"int2hex(255)", "\"0xff\""},
        {"int2hex(16777217)", "\"0x1000001\""},
        {"int2hex(2^32 + 1)", "\"0x1\""},
        {"int2hex(-3.9)", "\"0xfffffffd\""},
        {"int2hex(2^63 - 1)", "\"0xffffffff\""},
        {"int2hex(2^63)", "\"0x0\""},
        {"int2hex(10^6144)", "\"0x0\""},
        {"int2hex(1/0)", "\"0x0\""},
        {"int2hex(0/0)", "\"0x0\""},
        {"int2hex('12abc')", "\"0xc\""},
        {"hex2int('1000001')", "16777217"},
        {"hex2int('ffffffff')", "2147483647"},
        {"hex2int('-ffffffffff')", "-2147483648"},
        {"hex2int(10)", "16"},
        {"hex2int(int2hex(255))", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enter(c.line), c.written) << c.line;
}

TEST_F(PrecisePad, ExplanationAndReferenceSayWhichNumbers) {
    const KExplanation e = ExplainLine(interpreter, "1/3");
    EXPECT_EQ(ExplanationText(e, false),
              "line:       1/3\n"
              "numbers:    precise\n"
              "tree:       div(1, 3)\n"
              "result:     0.33333333333333333333\n");
    interpreter.preciseNumbers = false;
    EXPECT_EQ(ExplanationText(ExplainLine(interpreter, "1/3"), false).find("numbers:"),
              std::string::npos);

    const std::string precise = ReferenceText(false, true);
    // rfind limited to position 0 tests for a prefix: the heading must open the text.
    EXPECT_EQ(precise.rfind("LINTREL LANGUAGE REFERENCE (PRECISE NUMBERS)\n", 0), 0u);
    EXPECT_NE(precise.find("Precise numbers are on"), std::string::npos);
    EXPECT_NE(precise.find("exp(1)  =>  2.7182818284590452354\n"), std::string::npos);
    const std::string single = ReferenceText(false, false);
    EXPECT_NE(single.find("exp(1)  =>  2.71828\n"), std::string::npos);
    EXPECT_EQ(single.find("Precise numbers"), std::string::npos);
}

}  // namespace
