#include "pad/qt/KUtf8Text.h"

namespace {

// Width in UTF-8 of the character starting at s[i], and how many QChars it spans.
struct KCharStep {
    int bytes;
    int chars;
};

KCharStep StepAt(QStringView s, qsizetype i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80) return {1, 1};
    if (c < 0x800) return {2, 1};
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) return {4, 2};
    return {3, 1};  // the BMP beyond 0x7FF, and a lone surrogate written as U+FFFD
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
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter;
        }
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
        columns.insert(columns.end(), static_cast<size_t>(step.bytes), static_cast<int>(i));
        i += step.chars;
    }
    columns.push_back(static_cast<int>(s.size()));
    return columns;
}

QString QtTextFromPad(const char* text) {
    const QString decoded = QString::fromUtf8(text);
    QString result;
    result.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c == u'\r') {
            if (i + 1 < decoded.size() && decoded[i + 1] == u'\n') ++i;
            result += u'\n';
        } else {
            result += c;
        }
    }
    return result;
}
