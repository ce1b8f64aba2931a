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

std::string KMemoryTextBox::LineText(int i) const {
    const size_t start = LineStart(i);
    if (start == std::string::npos) return {};
    const size_t end = text.find("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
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
    const int first = LineFromChar(start), last = LineFromChar(end);
    // The lines after the one holding the selection's end keep their text.
    NoteEdit(first, LineCount() - 1 - last);
    const size_t n = std::strlen(replacement);
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), replacement, n);
    selectionStart = selectionEnd = start + static_cast<int>(n);

    int breaks = 0;
    for (const char* at = std::strstr(replacement, "\r\n"); at; at = std::strstr(at + 2, "\r\n"))
        ++breaks;
    MoveMarks(first, last, first + breaks);
}

void KMemoryTextBox::MoveMarks(int first, int last, int newLast) {
    if (static_cast<int>(marks.size()) <= first) return;  // no mark at or below the change
    marks.resize(std::max(marks.size(), static_cast<size_t>(last) + 1));
    const KLineMark head = marks[static_cast<size_t>(first)];
    const KLineMark tail = marks[static_cast<size_t>(last)];
    marks.erase(marks.begin() + first, marks.begin() + last + 1);
    marks.insert(marks.begin() + first, static_cast<size_t>(newLast - first + 1), KLineMark{});

    // Each edge line takes the mark whose text it reads as: a line broken at its end keeps
    // its mark, one broken at its start hands it on to the line that now holds its text.
    auto reads = [this](int line, const KLineMark& mark) {
        return mark.kind != KLineKind::Input && LineText(line) == mark.text;
    };
    KLineMark& top = marks[static_cast<size_t>(first)];
    KLineMark& bottom = marks[static_cast<size_t>(newLast)];
    if (newLast == first) {
        top = reads(first, tail) && !reads(first, head) ? tail : head;
    } else if (reads(newLast, head) && !reads(first, head)) {
        bottom = head;
    } else {
        top = head;
        if (last != first && reads(newLast, tail)) bottom = tail;
    }
}

KLineKind KMemoryTextBox::GetLineKind(int i) {
    if (i < 0 || i >= static_cast<int>(marks.size())) return KLineKind::Input;
    const KLineMark& mark = marks[static_cast<size_t>(i)];
    if (mark.kind == KLineKind::Input || LineText(i) != mark.text) return KLineKind::Input;
    return mark.kind;
}

void KMemoryTextBox::SetLineKind(int i, KLineKind kind) {
    if (LineStart(i) == std::string::npos) return;
    if (static_cast<int>(marks.size()) <= i) {
        if (kind == KLineKind::Input) return;
        marks.resize(static_cast<size_t>(i) + 1);
    }
    marks[static_cast<size_t>(i)] = {kind, kind == KLineKind::Input ? std::string() : LineText(i)};
}

void KMemoryTextBox::SetText(const char* newText) {
    text = newText ? newText : "";
    selectionStart = selectionEnd = 0;
    marks.clear();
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
