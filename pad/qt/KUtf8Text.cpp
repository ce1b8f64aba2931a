/*
 * Converts between UTF-16 editor text and byte text in both directions, and maps byte offsets to
 * string indexes. Measuring, writing and column lookup all walk the string through StepAt, so
 * their byte counts cannot drift apart. Decoding ends in AppendQtText, which asks ValidSequence
 * about whatever starts at 0x80 or above and escapes what it refuses. Nothing is kept between
 * calls.
 */
#include "pad/qt/KUtf8Text.h"

#include <cstring>

namespace {

// Width in UTF-8 of the character starting at s[i], and how many QChars it spans.
struct KCharStep {
    int bytes;
    int chars;
};

bool IsEscapedByte(char16_t c) {
    return c >= kEscapedByteFirst && c <= kEscapedByteLast;
}

// i must be below s.size(). The pair test comes before the escape test, so a low surrogate in the
// escape range that follows a high one is half of a 4-byte character, not a byte.
KCharStep StepAt(QStringView s, qsizetype i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80) return {1, 1};
    if (c < 0x800) return {2, 1};
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) return {4, 2};
    if (IsEscapedByte(c)) return {1, 1};
    return {3, 1};  // the BMP beyond 0x7FF, and a lone surrogate written as U+FFFD
}

// Length of the valid UTF-8 sequence at p (n bytes available), or 0 when it is not one:
// overlong forms, encoded surrogates and code points beyond U+10FFFF are not valid.
int ValidSequence(const unsigned char* p, size_t n, char32_t& code) {
    const unsigned char b = p[0];
    int length;
    char32_t min;
    // 0xC0 and 0xC1 could start only overlong forms and 0xF5 upwards only codes past U+10FFFF, so
    // both fall through to 0 along with stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, min = 0x80, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, min = 0x800, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, min = 0x10000, code = b & 0x07;
    } else {
        return 0;
    }
    if (n < static_cast<size_t>(length)) return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[k] & 0x3F);
    }
    // Well-formed bytes can still carry a bad code: E0 80 80 gives 0, below min 0x800, and ED A0
    // 80 gives the surrogate 0xD800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

int Utf8Length(QStringView s) {
    int bytes = 0;
    for (qsizetype i = 0; i < s.size();) {
        const KCharStep step = StepAt(s, i);
        bytes += step.bytes;
        i += step.chars;
    }
    return bytes;
}

void AppendUtf8(QStringView s, std::string& out) {
    out.reserve(out.size() + static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size();) {
        const KCharStep step = StepAt(s, i);
        char32_t c = s[i].unicode();
        if (step.chars == 2) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
        } else if (IsEscapedByte(static_cast<char16_t>(c))) {
            c -= 0xDC00;  // the byte itself, written alone below
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter;
        }
        // The width was chosen before c was replaced and still fits: an escaped byte has width 1,
        // and U+FFFD takes the 3 bytes counted for a lone surrogate.
        switch (step.bytes) {
            case 1:
                out += static_cast<char>(c);
                break;
            case 2:
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
                break;
            case 3:
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
                break;
            default:
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
                break;
        }
        i += step.chars;
    }
}

int Utf8Column(QStringView s, int bytes) {
    int seen = 0;
    for (qsizetype i = 0; i < s.size();) {
        const KCharStep step = StepAt(s, i);
        // For "aé" (1 + 2 bytes), offset 2 falls inside é: 1 + 2 > 2 returns index 1.
        if (seen + step.bytes > bytes) return static_cast<int>(i);
        seen += step.bytes;
        i += step.chars;
    }
    return static_cast<int>(s.size());
}

std::vector<int> Utf8Columns(QStringView s) {
    std::vector<int> columns;
    columns.reserve(static_cast<size_t>(s.size()) + 1);
    for (qsizetype i = 0; i < s.size();) {
        const KCharStep step = StepAt(s, i);
        // One entry per byte, so "aé" gives 0, 1, 1 and then the closing 2.
        columns.insert(columns.end(), static_cast<size_t>(step.bytes), static_cast<int>(i));
        i += step.chars;
    }
    columns.push_back(static_cast<int>(s.size()));
    return columns;
}

QString QtTextFromPad(const char* text) {
    return text ? QtTextFromBytes(text, std::strlen(text)) : QString();
}

QString QtTextFromBytes(const char* text, size_t n) {
    QString result;
    AppendQtText(text, n, result);
    return result;
}

void AppendQtText(const char* text, size_t n, QString& result) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Every byte gives at most one character (a 4-byte sequence gives two), so the text is
    // written straight into room for n of them.
    const qsizetype before = result.size();
    result.resize(before + static_cast<qsizetype>(n));
    // Taken after the resize, which may move the buffer.
    char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
    char16_t* out = begin + before;
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b == '\r') {
                *out++ = u'\n';
                // The pair is seen only within one call: a CR ending this piece and an LF opening
                // the next give two breaks.
                i += i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
            } else {
                *out++ = b;
                ++i;
            }
            continue;
        }
        char32_t code = 0;
        const int length = ValidSequence(p + i, n - i, code);
        if (length == 0) {
            *out++ = static_cast<char16_t>(0xDC00 + b);
            // Only the refused byte is skipped, so those after it get their own try: E9 41 gives
            // U+DCE9, then 'A'.
            ++i;
        } else {
            if (code >= 0x10000) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
            } else {
                *out++ = static_cast<char16_t>(code);
            }
            i += static_cast<size_t>(length);
        }
    }
    // CR LF and multi-byte sequences fill fewer places than they have bytes; the rest is cut off.
    result.truncate(out - begin);
}
