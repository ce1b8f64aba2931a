// The in-memory text box: lines are separated by CR LF only, as in the desktop editor.
#include "pad/KMemoryTextBox.h"

#include <algorithm>
#include <climits>
#include <cstring>

int KMemoryTextBox::Clamp(int pos) const {
    return std::clamp(pos, 0, static_cast<int>(text.size()));
}

void KMemoryTextBox::GetSelection(int& start, int& end) {
    start = selectionStart;
    end = selectionEnd;
}

int KMemoryTextBox::LineFromChar(int pos) {
    if (pos < 0) return -1;
    const size_t limit = static_cast<size_t>(Clamp(pos));
    int line = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos && at + 2 <= limit;
         at = text.find("\r\n", at + 2))
        ++line;
    return line;
}

size_t KMemoryTextBox::LineStart(int i) const {
    if (i < 0) return std::string::npos;
    size_t start = 0;
    for (int k = 0; k < i; ++k) {
        size_t at = text.find("\r\n", start);
        if (at == std::string::npos) return std::string::npos;
        start = at + 2;
    }
    return start;
}

int KMemoryTextBox::GetLine(int i, char* buffer, int max) {
    const size_t start = LineStart(i);
    if (start == std::string::npos || max <= 0) return 0;
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const size_t n = std::min(end - start, static_cast<size_t>(max));
    std::memcpy(buffer, text.data() + start, n);
    return static_cast<int>(n);
}

void KMemoryTextBox::NoteEdit(int firstLine, int tailLines) {
    edited.first = std::min(edited.first, firstLine);
    edited.tail = std::min(edited.tail, tailLines);
}

KEditedLines KMemoryTextBox::TakeEditedLines() {
    const KEditedLines taken = edited;
    edited = {INT_MAX, INT_MAX};
    return taken;
}

void KMemoryTextBox::ReplaceSelection(const char* replacement) {
    if (!replacement) replacement = "";
    const int start = Clamp(selectionStart), end = Clamp(selectionEnd);
    // The lines after the one holding the selection's end keep their text.
    NoteEdit(LineFromChar(start), LineCount() - 1 - LineFromChar(end));
    const size_t n = std::strlen(replacement);
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), replacement, n);
    selectionStart = selectionEnd = start + static_cast<int>(n);
}

void KMemoryTextBox::SetText(const char* newText) {
    text = newText ? newText : "";
    selectionStart = selectionEnd = 0;
    NoteEdit(0, 0);
}

int KMemoryTextBox::LineCount() {
    int count = 1;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

void KMemoryTextBox::SetSelection(int start, int end) {
    end = Clamp(end);
    start = start < 0 ? end : Clamp(start);
    selectionStart = std::min(start, end);
    selectionEnd = std::max(start, end);
}
