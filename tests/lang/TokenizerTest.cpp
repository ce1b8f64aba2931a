// The scanner: token kinds, texts and positions for the lexical forms of the language.
#include "lang/KTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs short texts through a subclass of KTokenizer and compares what reaches its callbacks with
// tables of expected tokens. Tokenize calls OnBegin, which empties the record, then OnToken for
// the tokens it finds, and OnEnd once a scan has run through without being stopped. Scan wraps
// this and folds the record into one string that a table can hold. One Recorder can therefore
// serve a whole table, but its settings and its count of ends carry over from scan to scan.
struct Token {
    int32_t kind;
    std::string text;
    int line, column;
};

// Records every token; stops with stopValue at the first token of kind stopAt.
class Recorder : public KTokenizer {
public:
    std::vector<Token> tokens;
    int32_t stopAt = 0;
    int stopValue = 0;
    bool refuse = false;
    int ends = 0;

    // The token is recorded before the stop value is returned, so the token that stops a scan is
    // the last one in the record. The text is copied into a string and outlives the call.
    int OnToken(int32_t kind, const char* text, int line, int column) override {
        KTokenizer::OnToken(kind, text, line, column);
        tokens.push_back({kind, text, line, column});
        return kind == stopAt ? stopValue : 0;
    }
    // Clearing comes before the refusal, so a refused scan leaves an empty record, not the tokens
    // of the scan before.
    bool OnBegin() override {
        tokens.clear();
        return !refuse;
    }
    int OnEnd() override { return ++ends; }

    // The tokens as "name:text" separated by blanks, whitespace shown as "_".
    std::string Scan(const char* text) {
        Tokenize(text);
        std::string out;
        for (const Token& t : tokens) {
            if (!out.empty()) out += ' ';
            out += TokenKindName(t.kind);
            // The name and the colon are separate, so an open parenthesis reads "(:(" and a colon
            // ":::". Tokens with empty text, such as EOL and EOF, show their name alone.
            if (!t.text.empty()) out += ":" + (t.kind == TK_Whitespace ? "_" : t.text);
        }
        return out;
    }
};

TEST(Tokenizer, CharacterClasses) {
    Recorder r;
    // 0x80 and 0xA0 are whitespace while their neighbours 0x7F and 0xA1 are not. This cuts through
    // UTF-8: in the Scans table the second byte of C3 A0 counts as whitespace, so only C3 is left
    // in the token.
    struct Case {
        // An int, so that a failure prints the byte's number and not a character.
        int byte;
        int32_t cls;
    } cases[] = {
        {0, CC_Whitespace},     {' ', CC_Whitespace},  {'\t', CC_Whitespace},
        {0x7F, CC_Other},       {0x80, CC_Whitespace}, {0xA0, CC_Whitespace},
        {0xA1, CC_Other},       {0xE4, CC_Other},      {0xFF, CC_Other},
        {'7', CC_Digit},        {'.', CC_Dot},         {',', CC_Comma},
        {';', CC_Semicolon},    {':', CC_Colon},       {'"', CC_DoubleQuote},
        {'\'', CC_SingleQuote}, {'(', CC_OpenParen},   {')', CC_CloseParen},
        {'{', CC_OpenBrace},    {'}', CC_CloseBrace},  {'[', CC_OpenBracket},
        {']', CC_CloseBracket}, {'#', CC_Letter},      {'_', CC_Letter},
        {'Z', CC_Letter},       {'$', CC_Operator},    {'?', CC_Operator},
        {'!', CC_Operator},     {'|', CC_Operator},    {'@', CC_Other},
        {'\\', CC_Other},       {'`', CC_Other},
    };
    for (auto c : cases)
        EXPECT_EQ(r.CharClass(static_cast<unsigned char>(c.byte)), c.cls) << c.byte;
}

TEST(Tokenizer, KindNames) {
    EXPECT_STREQ(TokenKindName(TK_Whitespace), "whitespace");
    EXPECT_STREQ(TokenKindName(TK_QString), "qstring");
    EXPECT_STREQ(TokenKindName(TK_EolComment), "eolcomment");
    EXPECT_STREQ(TokenKindName(TK_Dot), "dot");
    EXPECT_STREQ(TokenKindName(TK_Closed), "???");
    EXPECT_STREQ(TokenKindName(TK_Stray), "???");
    EXPECT_STREQ(TokenKindName(3), "???");
}

TEST(Tokenizer, Scans) {
    // Forms still open at the end of the text give no token: an unclosed string, a line comment
    // without its line feed, trailing whitespace. Operators come one per character ("==" is two
    // tokens), but "@@" is one. A string across a line feed is split in two around the EOL, and
    // both halves hold the line feed. After a line comment no whitespace token follows the EOL,
    // unlike in "a\nb".
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"", "EOF"},
        {"x", "whitespace:_ ident:x EOF"},
        {"a1.b_c", "whitespace:_ ident:a1.b_c EOF"},
        {"# #1", "whitespace:_ ident:# whitespace:_ ident:#1 EOF"},
        {".5 1.2.3 2x 0x1F",
         "whitespace:_ number:.5 whitespace:_ number:1.2.3 whitespace:_ "
         "number:2x whitespace:_ number:0x1F EOF"},
        {"1e-3", "whitespace:_ number:1e op:- number:3 EOF"},
        {"a==b", "whitespace:_ ident:a op:= op:= ident:b EOF"},
        {"(()", "whitespace:_ (:( (:( ):) EOF"},
        {"a \t  b", "whitespace:_ ident:a whitespace:_ ident:b EOF"},
        {"f(1,2);{[:]}",
         "whitespace:_ ident:f (:( number:1 ,:, number:2 ):) ;:; {:{ [:[ ::: "
         "]:] }:} EOF"},
        {"a@@b", "whitespace:_ ident:a ???:@@ ident:b EOF"},
        {"\xC3\xA4x \xC3\xA0", "whitespace:_ ???:\xC3\xA4 ident:x whitespace:_ ???:\xC3 EOF"},
        {"/*/", "whitespace:_ comment:/*/ EOF"},
        {"/* a */b", "whitespace:_ comment:/* a */ ident:b EOF"},
        {"a/b", "whitespace:_ ident:a op:/ ident:b EOF"},
        {"a//b", "whitespace:_ ident:a EOF"},  // the line comment needs a line feed
        {"a//b\nc",
         "whitespace:_ ident:a eolcomment://b EOL ident:c EOF"},  // the line feed ends it
        {"\"abc", "whitespace:_ EOF"},
        {"x 'ab", "whitespace:_ ident:x whitespace:_ EOF"},
        {"''", "whitespace:_ tstring:'' EOF"},
        {"'a'b", "whitespace:_ tstring:'a' ident:b EOF"},
        {"\"a\"\"b\"", "whitespace:_ qstring:\"a\" qstring:\"b\" EOF"},
        {"a\nb", "whitespace:_ ident:a EOL whitespace:_ ident:b EOF"},
        {"\"a\nb\"", "whitespace:_ qstring:\"a\n EOL qstring:\nb\" EOF"},
        {"1+-2", "whitespace:_ number:1 op:+ op:- number:2 EOF"},
    };
    Recorder r;
    for (auto c : cases)
        EXPECT_EQ(r.Scan(c.text), c.tokens) << c.text;
}

// Under usual precedence a signed exponent belongs to its number; nothing else changes.
TEST(Tokenizer, UsualPrecedenceKeepsSignedExponentsInTheNumber) {
    // The letter d introduces an exponent as e does, so 1d-2 is one number. The sign joins only
    // directly after a single exponent letter and before a digit; otherwise it stays an operator,
    // as in the default reading.
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"1e-3", "whitespace:_ number:1e-3 EOF"},
        {"2.5E+4*x", "whitespace:_ number:2.5E+4 op:* ident:x EOF"},
        {".5e-1 1d-2", "whitespace:_ number:.5e-1 whitespace:_ number:1d-2 EOF"},
        {"1e-x", "whitespace:_ number:1e op:- ident:x EOF"},       // no digit after the sign
        {"1e-3-2", "whitespace:_ number:1e-3 op:- number:2 EOF"},  // one sign only
        {"0x1e-3", "whitespace:_ number:0x1e op:- number:3 EOF"},  // not a decimal mantissa
        {"1ee-3", "whitespace:_ number:1ee op:- number:3 EOF"},
        {"e-3", "whitespace:_ ident:e op:- number:3 EOF"},
        {"1-3", "whitespace:_ number:1 op:- number:3 EOF"},
        {"1e -3", "whitespace:_ number:1e whitespace:_ op:- number:3 EOF"},
    };
    Recorder r;
    r.usualPrecedence = true;
    for (auto c : cases)
        EXPECT_EQ(r.Scan(c.text), c.tokens) << c.text;
}

// The two quote kinds part ways at three backslashes before a quote: the double-quoted string goes
// on, since three is odd, while the single-quoted one sees two backslashes, ends there and leaves
// b as an identifier.
TEST(Tokenizer, EscapedQuotes) {
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        // double quotes: an odd run of backslashes escapes the quote
        {R"("a\"b")", R"(whitespace:_ qstring:"a\"b" EOF)"},
        {R"("a\\"b)", R"(whitespace:_ qstring:"a\\" ident:b EOF)"},
        {R"("a\\\"b")", R"(whitespace:_ qstring:"a\\\"b" EOF)"},
        // single quotes look at two characters only
        {R"('a\'b')", R"(whitespace:_ tstring:'a\'b' EOF)"},
        {R"('a\\'b)", R"(whitespace:_ tstring:'a\\' ident:b EOF)"},
        {R"('a\\\'b)", R"(whitespace:_ tstring:'a\\\' ident:b EOF)"},
    };
    Recorder r;
    for (auto c : cases)
        EXPECT_EQ(r.Scan(c.text), c.tokens) << c.text;
}

TEST(Tokenizer, BackslashRunDoesNotLeakIntoTheNextScan) {
    Recorder r;
    // Four backslashes are an even run, so this string closes. The same Recorder must do the next
    // scan, where a single backslash has to escape the inner quote; a fresh one would have nothing
    // to carry over.
    r.Scan(R"("\\\\")");
    EXPECT_EQ(r.Scan(R"("\"x")"), R"(whitespace:_ qstring:"\"x" EOF)");
}

TEST(Tokenizer, Positions) {
    Recorder r;
    r.Tokenize("ab + c\n  d\n");
    // Lines and columns count from 0. An EOL has the position of the token before it (0,5 for c),
    // while the whitespace after it starts at the line feed itself (0,6) and runs into the next
    // line. The final line feed gives no whitespace token, only the EOF at 2,0.
    struct Expected {
        int32_t kind;
        int line, column;
    } expected[] = {
        {TK_Whitespace, 0, 0}, {TK_Ident, 0, 0}, {TK_Whitespace, 0, 2}, {TK_Op, 0, 3},
        {TK_Whitespace, 0, 4}, {TK_Ident, 0, 5}, {TK_EOL, 0, 5},        {TK_Whitespace, 0, 6},
        {TK_Ident, 1, 2},      {TK_EOL, 1, 2},   {TK_EOF, 2, 0},
    };
    // Must abort on a mismatch, because the loop indexes expected by the record's size.
    ASSERT_EQ(r.tokens.size(), std::size(expected));
    for (size_t i = 0; i < r.tokens.size(); ++i) {
        EXPECT_EQ(r.tokens[i].kind, expected[i].kind) << i;
        EXPECT_EQ(r.tokens[i].line, expected[i].line) << i;
        EXPECT_EQ(r.tokens[i].column, expected[i].column) << i;
    }
}

TEST(Tokenizer, SinkAndBeginControlTheScan) {
    Recorder r;
    r.stopAt = TK_Ident;
    r.stopValue = 7;
    EXPECT_EQ(r.Tokenize("a b"), 7);
    EXPECT_EQ(r.tokens.back().kind, TK_Ident);
    EXPECT_EQ(r.ends, 0) << "a stopped scan does not end";

    r.stopAt = TK_EOF;
    r.stopValue = 9;
    EXPECT_EQ(r.Tokenize("a"), 9);

    // stopValue is still 9, so the result 0 also shows that no token of kind 0 came.
    r.stopAt = 0;
    EXPECT_EQ(r.Tokenize("a"), 0);
    // One end after three scans: stopping at the EOF token skips OnEnd too. OnEnd returned 1 here,
    // yet Tokenize gave 0.
    EXPECT_EQ(r.ends, 1);

    r.refuse = true;
    EXPECT_EQ(r.Tokenize("a"), 2);
    EXPECT_TRUE(r.tokens.empty());
}

TEST(Tokenizer, LongTextsAreScannedWholeAndNotKept) {
    Recorder r;
    std::string text = "'" + std::string(200000, 'x') + "' y";
    r.Tokenize(text.c_str());
    // Whitespace, string, whitespace, identifier and EOF; the string's 200002 characters include
    // its two quotes.
    ASSERT_EQ(r.tokens.size(), 5u);
    EXPECT_EQ(r.tokens[1].text.size(), 200002u);
    EXPECT_EQ(r.tokens[3].text, "y");
    r.Tokenize("z");
    EXPECT_LE(r.CopyCapacity(), 65536u) << "a short line gives the long line's copy back";
}

}  // namespace
