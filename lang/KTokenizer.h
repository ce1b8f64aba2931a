// KTokenizer: splits one text into classified tokens and hands them to a virtual sink.
//
// Every byte scans: bytes outside every class become stray tokens, an unterminated
// string or comment at the end is dropped. A scan stops early only when OnBegin refuses
// (Tokenize gives 2) or the sink returns non-zero (Tokenize gives that value). The root
// of the language's class chain: KParser derives from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Character classes: one bit per class, so that sets of classes test by mask.
enum KCharClass : int32_t {
    CC_Whitespace = 0x1,
    CC_Letter = 0x2,
    CC_Digit = 0x4,
    CC_Dot = 0x8,
    CC_Comma = 0x10,
    CC_Semicolon = 0x20,
    CC_Colon = 0x40,
    CC_DoubleQuote = 0x80,
    CC_SingleQuote = 0x100,
    CC_OpenParen = 0x200,
    CC_CloseParen = 0x400,
    CC_OpenBrace = 0x800,
    CC_CloseBrace = 0x1000,
    CC_OpenBracket = 0x2000,
    CC_CloseBracket = 0x4000,
    CC_Operator = 0x8000,
    CC_Other = 0x10000,
};

// Token kinds, also distinct bits; the scanner's state is always one of them.
enum KTokenKind : int32_t {
    TK_Whitespace = 0x1,
    TK_Ident = 0x2,
    TK_Number = 0x4,
    TK_Comma = 0x8,
    TK_Colon = 0x10,
    TK_Semicolon = 0x20,
    TK_QString = 0x40,
    TK_TString = 0x80,
    TK_OpenParen = 0x100,
    TK_CloseParen = 0x200,
    TK_OpenBrace = 0x400,
    TK_CloseBrace = 0x800,
    TK_OpenBracket = 0x1000,
    TK_CloseBracket = 0x2000,
    TK_Comment = 0x4000,
    TK_EolComment = 0x8000,
    TK_Op = 0x10000,
    TK_EOL = 0x20000,
    TK_EOF = 0x40000,
    TK_Closed = 0x80000,  // internal: a string or comment just ended; never delivered
    TK_Dot = 0x100000,    // reserved: nothing scans to it
    TK_Stray = 0x200000,  // a run of bytes of the class other
};

// Kinds whose tokens never hold more than one character.
constexpr int32_t kSingleCharKinds = TK_Comma | TK_Colon | TK_Semicolon | TK_OpenParen |
                                     TK_CloseParen | TK_OpenBrace | TK_CloseBrace | TK_OpenBracket |
                                     TK_CloseBracket | TK_Op;
static_assert(kSingleCharKinds == 0x13f38);

// The name of a token kind ("ident", "EOL", ...); "???" for values without a name.
const char* TokenKindName(int32_t kind);

// A block comment opens with these two bytes.
inline constexpr char kCommentOpener[] = "/*";
// Scanned before a line that starts inside a block comment left open above it, so that the
// tokenizer sees the comment open; the blank keeps a slash at the line's start from closing it
// as "/*/" would.
inline constexpr char kOpenCommentPrefix[] = "/* ";
inline constexpr int kOpenCommentPrefixBytes = static_cast<int>(sizeof kOpenCommentPrefix) - 1;

class KTokenizer {
public:
    KTokenizer() = default;
    KTokenizer(const KTokenizer&) = delete;
    KTokenizer& operator=(const KTokenizer&) = delete;

    // Virtual operations, in their fixed slot order. The classes and the scanner step are
    // the same for every tokenizer of the system, so they are final: the scan calls them
    // directly, once per character, instead of through the table.
    virtual int32_t CharClass(unsigned char c) final;
    virtual ~KTokenizer();
    virtual int32_t NextState(int32_t state, unsigned char current, unsigned char previous,
                              unsigned char beforePrevious, unsigned char next) final;
    // Receives each token; text is valid during the call only. Non-zero stops the scan.
    virtual int OnToken(int32_t kind, const char* text, int line, int column);
    virtual bool OnBegin();
    virtual int OnEnd();
    virtual bool Reserved1(int) { return true; }
    virtual bool Reserved2(int) { return true; }

    // Scans the NUL-terminated text: 0 when the scan ran to its end, 2 when OnBegin
    // refused, else the non-zero value a sink returned.
    int Tokenize(const char* text);

    // For tests: the capacity of the copy of the text that the scans keep.
    size_t CopyCapacity() const { return scanCopy.capacity(); }

    // Usual precedence, off by default: the parser groups operators as C does (see
    // lang/Operators.h), a minus right after a comma is a sign, and here a number with a
    // signed exponent (1e-3, 2.5E+4) is one number token instead of a number, an operator and
    // a number.
    bool usualPrecedence = false;

protected:
    int backslashRun = 0;  // consecutive backslashes seen last inside a "..." string

private:
    // The scanner step that NextState gives (see the .cpp file).
    int32_t Step(int32_t state, unsigned char current, unsigned char previous,
                 unsigned char beforePrevious, unsigned char next);
    // Whether the token in progress is a decimal mantissa followed by an exponent letter
    // (e, E, d or D), so that a sign may follow it inside the number.
    bool AwaitsExponentSign() const;

    std::string scanCopy;                   // the framed copy of the text being scanned
    const unsigned char* window = nullptr;  // byte 0 of the text in it, during a scan
    ptrdiff_t tokenStart = 0, scanAt = 0;   // the token in progress and the current character
};
