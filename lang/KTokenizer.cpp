// The scanner: character classes, the state step and the scan with positions.
#include "lang/KTokenizer.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/KMemory.h"

namespace {

constexpr bool IsIn(const char* set, unsigned char c) {
    for (; *set; ++set)
        if (static_cast<unsigned char>(*set) == c) return true;
    return false;
}

// The default classification, tested in this order for each byte.
constexpr int32_t Classify(unsigned char c) {
    if ((c & 0x7F) <= 0x20) return CC_Whitespace;  // controls, blank, and 0x80 to 0xA0
    if (c >= '0' && c <= '9') return CC_Digit;
    struct Punct {
        char c;
        int32_t cls;
    };
    constexpr Punct punct[] = {
        {'.', CC_Dot},        {',', CC_Comma},       {';', CC_Semicolon},
        {':', CC_Colon},      {'"', CC_DoubleQuote}, {'\'', CC_SingleQuote},
        {'(', CC_OpenParen},  {')', CC_CloseParen},  {'{', CC_OpenBrace},
        {'}', CC_CloseBrace}, {'[', CC_OpenBracket}, {']', CC_CloseBracket},
    };
    for (const Punct& p : punct)
        if (static_cast<unsigned char>(p.c) == c) return p.cls;
    if (IsIn("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ#_", c)) return CC_Letter;
    if (IsIn("<>=/*+-~^%&$?|!", c)) return CC_Operator;
    return CC_Other;
}

constexpr std::array<int32_t, 256> MakeClassTable() {
    std::array<int32_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = Classify(static_cast<unsigned char>(c));
    return t;
}

// Classes by byte, computed once at compile time.
constexpr std::array<int32_t, 256> kClassTable = MakeClassTable();

// The kind that a character of each class starts, by the class's bit number; digits, dots,
// letters and operator characters are decided by the scanner step itself.
constexpr int32_t kKindOfClass[17] = {
    TK_Whitespace,    // CC_Whitespace
    TK_Ident,         // CC_Letter (decided by the step)
    TK_Number,        // CC_Digit (decided by the step)
    TK_Number,        // CC_Dot (decided by the step)
    TK_Comma,         // CC_Comma
    TK_Semicolon,     // CC_Semicolon
    TK_Colon,         // CC_Colon
    TK_QString,       // CC_DoubleQuote
    TK_TString,       // CC_SingleQuote
    TK_OpenParen,     // CC_OpenParen
    TK_CloseParen,    // CC_CloseParen
    TK_OpenBrace,     // CC_OpenBrace
    TK_CloseBrace,    // CC_CloseBrace
    TK_OpenBracket,   // CC_OpenBracket
    TK_CloseBracket,  // CC_CloseBracket
    TK_Op,            // CC_Operator (decided by the step)
    TK_Stray,         // CC_Other
};
static_assert(CC_Other == 1 << 16 && CC_CloseBracket == 1 << 14 && CC_Comma == 1 << 4);

struct KindName {
    int32_t kind;
    const char* name;
};

constexpr KindName kKindNames[] = {
    {TK_Whitespace, "whitespace"},
    {TK_Ident, "ident"},
    {TK_Number, "number"},
    {TK_Comma, ","},
    {TK_Colon, ":"},
    {TK_Semicolon, ";"},
    {TK_QString, "qstring"},
    {TK_TString, "tstring"},
    {TK_OpenParen, "("},
    {TK_CloseParen, ")"},
    {TK_OpenBrace, "{"},
    {TK_CloseBrace, "}"},
    {TK_OpenBracket, "["},
    {TK_CloseBracket, "]"},
    {TK_Comment, "comment"},
    {TK_EolComment, "eolcomment"},
    {TK_Op, "op"},
    {TK_EOL, "EOL"},
    {TK_EOF, "EOF"},
    {TK_Closed, "???"},
    {TK_Dot, "dot"},
    {TK_Stray, "???"},
};
static_assert(sizeof kKindNames / sizeof kKindNames[0] == 22);

constexpr int kBufferKeep = 512;  // a larger buffer is given back after its token

}  // namespace

const char* TokenKindName(int32_t kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "???";
}

int32_t KTokenizer::CharClass(unsigned char c) {
    return kClassTable[c];
}

KTokenizer::~KTokenizer() {
    std::free(buffer);
}

int32_t KTokenizer::NextState(int32_t state, unsigned char cur, unsigned char prev,
                              unsigned char prev2, unsigned char next) {
    return Step(state, cur, prev, prev2, next);
}

// NextState's rule. It runs once per character of every line: the scan calls it here rather
// than through NextState, which is final, so that the compiler can put it in place.
[[gnu::always_inline]] inline int32_t KTokenizer::Step(int32_t state, unsigned char cur,
                                                       unsigned char prev, unsigned char prev2,
                                                       unsigned char next) {
    const int32_t cls = kClassTable[cur];  // CharClass, which is final
    constexpr int32_t kOpenKinds = TK_QString | TK_TString | TK_Comment | TK_EolComment;
    if (state & kOpenKinds) switch (state) {
            case TK_QString:
                if (cur == '\\') {
                    ++backslashRun;
                } else if (cur != '"') {
                    backslashRun = 0;
                }
                if (cur != '"') return TK_QString;
                if (prev != '\\') return TK_Closed;
                if (backslashRun % 2 == 1) {  // an odd run escapes the quote
                    backslashRun = 0;
                    return TK_QString;
                }
                return TK_Closed;
            case TK_TString:
                if (cur != '\'') return TK_TString;
                return (prev == '\\' && prev2 != '\\') ? TK_TString : TK_Closed;
            case TK_Comment:
                return (cur == '/' && prev == '*') ? TK_Closed : TK_Comment;
            case TK_EolComment:
                return cur == '\n' ? TK_Closed : TK_EolComment;
            default:
                break;
        }
    // Digits, letters and operator characters depend on the state or the next character;
    // every other class gives its own kind.
    if (cls & (CC_Digit | CC_Dot)) return state == TK_Ident ? TK_Ident : TK_Number;
    if (cls == CC_Letter) return (state == TK_Ident || state == TK_Number) ? state : TK_Ident;
    if (cls == CC_Operator) {
        if (usualPrecedence && state == TK_Number && (cur == '-' || cur == '+') && next >= '0' &&
            next <= '9' && AwaitsExponentSign())
            return TK_Number;
        if (cur == '/' && next == '*') return TK_Comment;
        if (cur == '/' && next == '/') return TK_EolComment;
        return TK_Op;
    }
    return kKindOfClass[std::countr_zero(static_cast<uint32_t>(cls))];
}

bool KTokenizer::AwaitsExponentSign() const {
    if (bufferLength < 2) return false;
    const char e = buffer[bufferLength - 1];
    if (e != 'e' && e != 'E' && e != 'd' && e != 'D') return false;
    int digits = 0;
    for (int i = 0; i < bufferLength - 1; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9')
            ++digits;
        else if (buffer[i] != '.')
            return false;
    }
    return digits > 0;
}

int KTokenizer::OnToken(int32_t, const char*, int, int) {
    backslashRun = 0;
    return 0;
}

bool KTokenizer::OnBegin() {
    return true;
}

int KTokenizer::OnEnd() {
    return 0;
}

void KTokenizer::GrowBuffer() {
    const int grown = (bufferLength + 33) & ~31;
    buffer = static_cast<char*>(CheckedRealloc(buffer, static_cast<size_t>(grown)));
    bufferCapacity = grown;
}

void KTokenizer::EmptyBuffer() {
    bufferLength = 0;
    if (bufferCapacity > kBufferKeep) {
        std::free(buffer);
        buffer = nullptr;
        bufferCapacity = 0;
    }
    if (buffer) buffer[0] = 0;
}

int KTokenizer::Tokenize(const char* text) {
    if (!OnBegin()) return 2;
    if (!text) text = "";
    EmptyBuffer();

    // The characters scanned: two blanks, the text, its terminating NUL; past it, NUL. The
    // two blanks scan as whitespace whatever follows them, so the loop starts after them.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    int32_t state = TK_Whitespace;
    Append(' ');
    Append(' ');

    int line = 0, column = 0;            // position of the current character
    int startLine = 0, startColumn = 0;  // where the token in progress began
    unsigned char prev2 = ' ', prev = ' ';
    for (size_t i = 0; i <= n; ++i) {
        const unsigned char cur = bytes[i];  // at i == n, the terminating NUL
        const unsigned char next = i < n ? bytes[i + 1] : 0;
        const int32_t fresh = Step(state, cur, prev, prev2, next);
        if (fresh == state && !(fresh & kSingleCharKinds) && cur != '\n') {
            Append(cur);
        } else {
            if (state == TK_QString || state == TK_TString || state == TK_Comment) Append(cur);
            if (state == TK_Whitespace) {
                EmptyBuffer();
                Append(' ');
            }
            if (state != TK_Closed) {
                buffer[bufferLength] = 0;  // Append always leaves room for it
                if (int r = OnToken(state, buffer, startLine, startColumn)) return r;
            }
            if (cur == '\n') {
                if (int r = OnToken(TK_EOL, "", startLine, startColumn)) return r;
            }
            state = fresh;
            EmptyBuffer();
            startLine = line;
            startColumn = column;
            Append(cur);
        }
        if (i < n) {  // only the text's own characters move the position
            if (cur == '\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
        prev2 = prev;
        prev = cur;
    }
    if (int r = OnToken(TK_EOF, "", line, column)) return r;
    OnEnd();
    return 0;
}
