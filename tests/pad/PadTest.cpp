// Enter in the pad, on the in-memory text box: what the text becomes, where the caret
// stands, and what "#" holds.
#include "pad/KPad.h"

#include <gtest/gtest.h>

#include <string>

#include "pad/KMemoryTextBox.h"
#include "pad/PadFunctions.h"
#include "tests/vm/LineResult.h"
#include "vm/KInterpreter.h"
#include "vm/KNumber.h"

namespace {

class Pad : public ::testing::Test {
protected:
    Pad() : pad(box, interpreter) {
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
    }

    // Puts text in the box with the selection [start, end] (-1: the end of the text).
    void Type(const std::string& text, int start = -1, int end = -1) {
        box.SetText(text.c_str());
        const int size = static_cast<int>(text.size());
        box.SetSelection(start < 0 ? size : start, end < 0 ? (start < 0 ? size : start) : end);
    }

    // "#" as text: numbers by "%g", strings in single quotes, "unset" when missing.
    std::string Hash() {
        int v = interpreter.FindVar("#");
        if (v < 0) return "unset";
        const KValue& value = interpreter.variables[v].value;
        if (value.type == VT_Number) return NumberText(value.number).CStr();
        return std::string("'") + value.text.CStr() + "'";
    }

    KMemoryTextBox box;
    KInterpreter interpreter;
    KPad pad;
};

TEST_F(Pad, EnterWritesTheResultUnderTheLine) {
    struct Case {
        const char* line;
        const char* text;  // the whole text after Enter at the end of the line
        const char* hash;
    } cases[] = {
        {"2*3", "2*3\r\n6\r\n", "6"},
        {"1/3", "1/3\r\n0.333333\r\n", "0.333333"},
        {"1000000", "1000000\r\n1e+06\r\n", "1e+06"},
        {"0.5", "0.5\r\n0.5\r\n", "0.5"},
        {"'ab' + 'cd'", "'ab' + 'cd'\r\nabcd\r\n", "'abcd'"},
        {"foo", "foo\r\nUnknown variable foo.1 vars:(#=abcd)  at Op 0/1\r\n",
         "'Unknown variable foo.1 vars:(#=abcd)  at Op 0/1'"},
        {"x = 5", "x = 5\r\n", "0"},
        {"\t 1+2 \xA0", "\t 1+2 \xA0\r\n3\r\n", "3"},
        {"help()", "help()\r\nBlahfasel\r\n", "'Blahfasel'"},
        {"int2hex(255)", "int2hex(255)\r\n\"0xff\"\r\n", "'\"0xff\"'"},
    };
    for (auto c : cases) {
        Type(c.line);
        pad.OnEnter();
        EXPECT_EQ(box.text, c.text) << c.line;
        EXPECT_EQ(box.selectionStart, static_cast<int>(box.text.size())) << c.line;
        EXPECT_EQ(box.selectionEnd, box.selectionStart);
        EXPECT_EQ(Hash(), c.hash) << c.line;
    }
}

// The language reads a line up to its first NUL byte; a line holding one gets a message of its
// own instead of the result of the part before the byte, wherever the byte stands.
TEST_F(Pad, ALineWithANulByteGetsItsMessage) {
    const std::string message = "NUL byte in line";
    const std::string cases[] = {
        std::string("1+2\0+5", 6), std::string(" 7 \0 8", 6), std::string("\0 1", 3),
        std::string("x = 5\0", 6),  // nothing after it, and nothing assigned either
        std::string("\0", 1),
    };
    for (const std::string& line : cases) {
        Type("");
        box.text = line;
        box.SetSelection(-1, static_cast<int>(line.size()));
        pad.OnEnter();
        EXPECT_EQ(box.text, line + "\r\n" + message + "\r\n") << line.size();
        EXPECT_EQ(box.GetLineKind(1), KLineKind::Error);
        EXPECT_EQ(Hash(), "'" + message + "'");
    }
    EXPECT_EQ(interpreter.FindVar("x"), -1);
}

// A line longer than the interpreter takes gets its message, as an error; the limit is on the
// line Enter reads, trimmed, whatever part of it the caret is in.
TEST_F(Pad, ALineTooLongGetsItsMessage) {
    interpreter.lineLimit = 9;
    struct Case {
        std::string line;
        int caret;  // -1: at the end
        std::string text;
    } cases[] = {
        {"1+2+3+4+5", -1, "1+2+3+4+5\r\n15\r\n"},
        {"1+2+3+4+56", -1, "1+2+3+4+56\r\nLine too long\r\n"},
        {"1+2+3+4+56", 4, "1+2+\r\nLine too long\r\n3+4+56"},
        {" \t1+2+3+4+5  ", -1, " \t1+2+3+4+5  \r\n15\r\n"},
    };
    for (const Case& c : cases) {
        Type(c.line, c.caret);
        pad.OnEnter();
        EXPECT_EQ(box.text, c.text) << c.line;
    }
    Type("1+2+3+4+56");
    pad.OnEnter();
    EXPECT_EQ(Hash(), "'Line too long'");
    EXPECT_EQ(box.GetLineKind(1), KLineKind::Error);
}

TEST_F(Pad, LongResultsAreWrittenWhole) {
    Type("'ab' * 300");
    pad.OnEnter();
    std::string repeated;
    for (int i = 0; i < 300; ++i)
        repeated += "ab";
    EXPECT_EQ(box.text, "'ab' * 300\r\n" + repeated + "\r\n");
    EXPECT_EQ(Hash(), "'" + repeated + "'");
}

TEST_F(Pad, BlankLinesOnlyBreak) {
    for (const char* line : {"", "   ", "\t\xA0"}) {
        Type(line);
        pad.OnEnter();
        EXPECT_EQ(box.text, std::string(line) + "\r\n");
        EXPECT_EQ(Hash(), "unset") << "a blank line leaves # as it was";
    }
}

TEST_F(Pad, EnterInTheMiddleBreaksTheLineAroundTheResult) {
    Type("12+34", 3);
    pad.OnEnter();
    EXPECT_EQ(box.text, "12+\r\n46\r\n34");
    EXPECT_EQ(box.selectionStart, 9);
}

TEST_F(Pad, SelectionIsReplacedAndItsEndLineEvaluated) {
    // The selection runs from line 0 into line 1; line 1 is read before the break.
    Type("1+1\r\n2+2", 1, 7);
    pad.OnEnter();
    EXPECT_EQ(box.text, "1\r\n4\r\n2");
}

TEST_F(Pad, EvaluatesTheCaretLineAmongOthers) {
    Type("1+1\r\n5*5\r\n9", 8);  // the caret at the end of the middle line
    pad.OnEnter();
    EXPECT_EQ(box.text, "1+1\r\n5*5\r\n25\r\n\r\n9");
}

TEST_F(Pad, ResultsBuildOnEachOther) {
    const char* lines[] = {"x = 5", "x * 2", "# + 1", "#"};
    const char* expected =
        "x = 5\r\n"
        "x * 2\r\n10\r\n"
        "# + 1\r\n11\r\n"
        "#\r\n11\r\n";
    box.SetText("");
    for (const char* line : lines) {
        box.ReplaceSelection(line);
        pad.OnEnter();
    }
    EXPECT_EQ(box.text, expected);
}

TEST_F(Pad, ErrorResultIsAStringForTheNextLine) {
    // (+ lower-cases its strings, the message included)
    Type("nope");
    pad.OnEnter();
    Type("# + '!'");
    pad.OnEnter();
    EXPECT_EQ(box.text, "# + '!'\r\nunknown variable nope.0 vars: at op 0/1!\r\n");
}

TEST_F(Pad, FailingLineWithEmptyMessageWritesAnEmptyLine) {
    interpreter.RegisterFunction("quiet", 0, [](KInterpreter& in, const KInstruction&) {
        in.SetError("");
        return false;
    });
    Type("quiet()");
    pad.OnEnter();
    EXPECT_EQ(box.text, "quiet()\r\n at Op 0/1\r\n");
}

// A box that cannot tell a line's length: the pad reads into a buffer that grows until the line
// does not fill it.
class KLengthlessBox : public KMemoryTextBox {
public:
    int LineLength(int) override { return -1; }
};

// However long, a line is evaluated whole: at the edge of the buffer on the stack, past it, and
// far past it; from a box that tells the line's length and from one that does not.
TEST_F(Pad, LongLinesAreEvaluatedWhole) {
    struct Case {
        std::string line;
        const char* result;
    } cases[] = {
        {"1+" + std::string(4092, ' ') + "2", "3"},  // 4,095 bytes
        {"1+" + std::string(4093, ' ') + "2", "3"},  // 4,096: fills the buffer exactly
        {"1+" + std::string(4094, ' ') + "2", "3"},  // 4,097
        {"1+" + std::string(4094 - 1, ' ') + "2" + "+100", "103"},
        {[] {
             std::string ones = "1";
             for (int i = 1; i < 2500; ++i)
                 ones += "+1";
             return ones;
         }(),
         "2500"},                                  // 4,999 bytes, pasted
        {std::string(100000, ' ') + "7*6", "42"},  // past several growths
    };
    for (const Case& c : cases) {
        box.text.clear();
        Type(c.line);
        pad.OnEnter();
        EXPECT_EQ(box.text, c.line + "\r\n" + c.result + "\r\n") << c.line.size() << " bytes";

        KLengthlessBox lengthless;
        KPad other(lengthless, interpreter);
        lengthless.text = c.line;
        const int end = static_cast<int>(c.line.size());
        lengthless.SetSelection(end, end);
        other.OnEnter();
        EXPECT_EQ(lengthless.text, c.line + "\r\n" + c.result + "\r\n")
            << c.line.size() << " bytes, length unknown";
    }
}

TEST_F(Pad, InsertTextWidensLineFeeds) {
    Type("");
    pad.InsertText("a\nb");
    EXPECT_EQ(box.text, "a\r\nb");
    pad.InsertText(KString());
    EXPECT_EQ(box.text, "a\r\nb");
}

TEST_F(Pad, StringResultIsWrittenUnchanged) {
    // A result's own bytes are not touched: a CR stays a lone CR.
    Type("'a\rb'");
    pad.OnEnter();
    EXPECT_EQ(box.text, "'a\rb'\r\na\rb\r\n");
}

TEST(PadFunctions, Results) {
    KInterpreter in;
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    ASSERT_EQ(in.functions.count, 52);
    EXPECT_STREQ(in.functions[47].name.CStr(), "int2hex");
    EXPECT_STREQ(in.functions[48].name.CStr(), "hex2int");
    EXPECT_STREQ(in.functions[49].name.CStr(), "help");
    EXPECT_EQ(in.functions[49].argumentCount, 0);
    EXPECT_STREQ(in.functions[50].name.CStr(), "sum");
    EXPECT_STREQ(in.functions[51].name.CStr(), "avg");

    struct Case {
        const char* line;
        const char* result;
    } cases[] = {
        {"help()", "'Blahfasel'"},
        {"int2hex(255)", "'\"0xff\"'"},
        {"int2hex(0)", "'\"0x0\"'"},
        {"int2hex(3.9)", "'\"0x3\"'"},
        {"int2hex(-1)", "'\"0xffffffff\"'"},
        {"int2hex(-3.9)", "'\"0xfffffffd\"'"},
        {"int2hex(4294967296)", "'\"0x0\"'"},
        {"int2hex(4294967297)", "'\"0x0\"'"},  // 2^32 + 1 is 2^32 in single precision
        {"int2hex('12abc')", "'\"0xc\"'"},
        {"int2hex(1e30)", "'\"0x0\"'"},
        {"int2hex(0/0)", "'\"0x0\"'"},
        {"int2hex(1/0)", "'\"0x0\"'"},
        {"hex2int('ff')", "255"},
        {"hex2int('0x1A')", "26"},
        {"hex2int('0X1a')", "26"},
        {"hex2int('zz')", "0"},
        {"hex2int(' -ff')", "-255"},
        {"hex2int('0x')", "0"},
        {"hex2int(10)", "16"},
        {"hex2int('ffffffff')", "2.14748e+09"},
        {"hex2int('-ffffffffff')", "-2.14748e+09"},
        {"hex2int('7fffffff') == 2147483648", "1"},
        {"hex2int(int2hex(255))", "0"},
        {"hex2int('1000001')", "1.67772e+07"},
        {"hex2int('1000001') == 16777216", "1"},
        {"int2hex()", "error: Too few arguments for int2hex at Op 0/1"},
        // Without a pad around the line there are no results above it.
        {"sum()", "0"},
        {"avg() + 1", "1"},
    };
    for (auto c : cases) {
        const std::string got = LineResult(in, c.line);
        EXPECT_EQ(got, c.result) << c.line;
    }

    KInstruction other;
    other.operand = "other";
    EXPECT_FALSE(PadFunctions(in, other));
}

}  // namespace
