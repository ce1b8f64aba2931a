// KTextBox: the text box's operations that have a plain way in terms of the others.
#include "pad/KTextBox.h"

#include <algorithm>
#include <climits>
#include <string>

void KTextBox::SetLines(int count, const std::function<std::string_view(int)>& line) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += "\r\n";
        text += line(i);
    }
    SetText(text.c_str());
}

std::string ReadWholeLine(KTextBox& box, int i) {
    std::string text;
    int n = box.LineLength(i);
    if (n >= 0) {
        text.resize(static_cast<size_t>(n));
        n = box.GetLine(i, text.data(), n);
    } else {
        // A box that cannot tell the length: read until the buffer is not filled.
        for (n = 256;; n *= 4) {
            text.resize(static_cast<size_t>(n));
            const int got = box.GetLine(i, text.data(), n);
            if (got < n || n >= INT_MAX / 4) {
                n = got;
                break;
            }
        }
    }
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

void KTextBox::WalkUp(int line, const std::function<bool(std::string_view, KLineKind)>& visit) {
    for (int i = std::min(line, LineCount() - 1); i >= 0; --i)
        if (!visit(ReadWholeLine(*this, i), GetLineKind(i))) return;
}
