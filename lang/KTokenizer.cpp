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

constexpr size_t kCopyKeep = 65536;  // a larger copy of a text is given back at the next scan

}  // namespace

const char* TokenKindName(int32_t kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "???";
}

int32_t KTokenizer::CharClass(unsigned char c) {
    return kClassTable[c];
}

KTokenizer::~KTokenizer() = default;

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
    const unsigned char* token = window + tokenStart;
    const ptrdiff_t length = window + scanAt - token;
    if (length < 2) return false;
    const unsigned char e = token[length - 1];
    if (e != 'e' && e != 'E' && e != 'd' && e != 'D') return false;
    int digits = 0;
    for (ptrdiff_t i = 0; i < length - 1; ++i) {
        if (token[i] >= '0' && token[i] <= '9')
            ++digits;
        else if (token[i] != '.')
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

// The scan walks a copy of the text framed as the window sees it: two blanks, the text, its
// NUL and one more NUL. So the characters before and after the current one are read without a
// bound check, and a token's text is the run of the copy from its first character: it is handed
// to the sink where it stands, made a C string for the call by a NUL put after it (and the byte
// there put back), rather than gathered in a buffer a character at a time.
int KTokenizer::Tokenize(const char* text) {
    if (!OnBegin()) return 2;
    if (!text) text = "";

    const size_t n = std::strlen(text);
    if (scanCopy.capacity() > kCopyKeep && n + 4 <= kCopyKeep) std::string().swap(scanCopy);
    scanCopy.resize(n + 4);
    auto* copy = reinterpret_cast<unsigned char*>(scanCopy.data());
    copy[0] = copy[1] = ' ';
    std::memcpy(copy + 2, text, n);
    copy[n + 2] = copy[n + 3] = 0;
    window = copy + 2;  // window[i] is byte i of the text; window[-2] and window[-1] the blanks
    unsigned char* const s = copy + 2;

    int32_t state = TK_Whitespace;
    // The two blanks scan as whitespace whatever follows them, so the loop starts after them.
    tokenStart = -2;
    int line = 0;
    ptrdiff_t lineStart = 0;                      // where the current character's line begins
    int startLine = 0, startColumn = 0;           // where the token in progress began
    const auto last = static_cast<ptrdiff_t>(n);  // the terminating NUL
    for (ptrdiff_t i = 0; i <= last; ++i) {
        // Inside an identifier or number, letters, digits and full stops keep the state, as
        // do blanks and other white space (not a line feed) in a run of white space: such
        // runs are passed over without the step. (The NUL at the end is white space: a run
        // of white space reaching it ends the scan, as the step would.)
        if (state & (TK_Ident | TK_Number)) {
            while (kClassTable[s[i]] & (CC_Letter | CC_Digit | CC_Dot))
                ++i;
        } else if (state == TK_Whitespace) {
            while (i <= last && kClassTable[s[i]] == CC_Whitespace && s[i] != '\n')
                ++i;
            if (i > last) break;
        }
        const unsigned char cur = s[i];  // at i == n, the terminating NUL
        scanAt = i;
        const int32_t fresh = Step(state, cur, s[i - 1], s[i - 2], s[i + 1]);
        if (fresh == state && !(fresh & kSingleCharKinds) && cur != '\n') continue;

        if (state == TK_Whitespace) {  // a run of white space is delivered as one blank
            if (int r = OnToken(state, " ", startLine, startColumn)) return r;
        } else if (state != TK_Closed) {
            // A string or block comment ends with the current character, its closing one.
            const bool closes = state == TK_QString || state == TK_TString || state == TK_Comment;
            unsigned char* const end = s + i + (closes ? 1 : 0);
            const unsigned char after = *end;
            *end = 0;
            const int r = OnToken(state, reinterpret_cast<const char*>(s + tokenStart), startLine,
                                  startColumn);
            *end = after;
            if (r) return r;
        }
        if (cur == '\n') {
            if (int r = OnToken(TK_EOL, "", startLine, startColumn)) return r;
        }
        state = fresh;
        tokenStart = i;
        startLine = line;
        startColumn = static_cast<int>(i - lineStart);
        if (cur == '\n' && i < last) {
            ++line;
            lineStart = i + 1;
        }
    }
    if (int r = OnToken(TK_EOF, "", line, static_cast<int>(last - lineStart))) return r;
    OnEnd();
    return 0;
}
