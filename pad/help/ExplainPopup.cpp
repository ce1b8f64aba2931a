// The explanation popup's text: the explanation's lines broken and cut to a width.
#include "pad/help/ExplainPopup.h"

#include <algorithm>
#include <vector>

#include "pad/help/Explain.h"

namespace {

constexpr int kValueColumn = 12;  // where ExplanationText starts the values
constexpr int kMinColumns = 24;
constexpr int kMaxLinesPerKey = 6;
constexpr char kEllipsis[] = "\xe2\x80\xa6";

bool StartsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
}

// Byte offsets of the characters of text, and its size at the end.
std::vector<size_t> CharacterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if (StartsCharacter(text[i])) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// Appends one line of the explanation, broken into lines of at most columns characters.
void AppendBroken(std::string& out, const std::string& line, int columns) {
    const std::vector<size_t> starts = CharacterStarts(line);
    const int count = static_cast<int>(starts.size()) - 1;
    const std::string indent(kValueColumn, ' ');
    int from = 0;  // the character the current piece starts with
    for (int piece = 0; from < count; ++piece) {
        const int room = piece == 0 ? columns : columns - kValueColumn;
        int to = std::min(count, from + room);
        if (to < count) {
            // Break after the last blank in the piece's second half, if there is one.
            for (int i = to; i > from + room / 2; --i) {
                if (line[starts[static_cast<size_t>(i) - 1]] == ' ') {
                    to = i;
                    break;
                }
            }
        }
        const bool last = piece + 1 == kMaxLinesPerKey && to < count;
        if (last) to = std::max(from, to - 1);  // room for the ellipsis
        if (piece > 0) out += indent;
        size_t bytes = starts[static_cast<size_t>(to)] - starts[static_cast<size_t>(from)];
        if (to < count && bytes > 0 && line[starts[static_cast<size_t>(to)] - 1] == ' ')
            --bytes;  // the blank the line breaks at
        out.append(line, starts[static_cast<size_t>(from)], bytes);
        if (last) {
            out += kEllipsis;
            out += '\n';
            return;
        }
        out += '\n';
        from = to;
    }
}

}  // namespace

std::string ExplainPopupText(const KExplanation& explanation, bool withProgram, int columns) {
    columns = std::max(columns, kMinColumns);
    const std::string text = ExplanationText(explanation, withProgram);
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        AppendBroken(out, text.substr(start, end - start), columns);
        start = end + 1;
    }
    return out;
}

const char* ExplainPopupHint(bool withProgram) {
    return withProgram ? "F2 or Esc: close" : "Shift+F2: op codes    F2 or Esc: close";
}
