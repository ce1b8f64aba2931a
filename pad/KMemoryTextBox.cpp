// The in-memory text box: lines are separated by CR LF only, as in the desktop editor.
//
// lintrel-eval runs every line of its input through this box, so line breaks are found with
// memchr and lines are read in place rather than copied.
#include "pad/KMemoryTextBox.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The first CR LF that lies wholly in [from, stop): the address of its CR, or null.
const char* FindBreak(const char* from, const char* stop) {
    while (from < stop) {
        const auto* cr =
            static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(stop - from)));
        if (!cr || cr + 1 >= stop) return nullptr;
        if (cr[1] == '\n') return cr;
        from = cr + 1;
    }
    return nullptr;
}

// The number of CR LF in [from, stop).
int CountBreaks(const char* from, const char* stop) {
    int count = 0;
    for (const char* at = FindBreak(from, stop); at; at = FindBreak(at + 2, stop))
        ++count;
    return count;
}

}  // namespace

int KMemoryTextBox::Clamp(int pos) const {
    return std::clamp(pos, 0, static_cast<int>(text.size()));
}

void KMemoryTextBox::GetSelection(int& start, int& end) {
    start = selectionStart;
    end = selectionEnd;
}

int KMemoryTextBox::LineFromChar(int pos) {
    if (pos < 0) return -1;
    return CountBreaks(text.data(), text.data() + Clamp(pos));
}

size_t KMemoryTextBox::LineStart(int i) const {
    if (i < 0) return std::string::npos;
    const char* start = text.data();
    const char* stop = start + text.size();
    for (int k = 0; k < i; ++k) {
        const char* at = FindBreak(start, stop);
        if (!at) return std::string::npos;
        start = at + 2;
    }
    return static_cast<size_t>(start - text.data());
}

std::string_view KMemoryTextBox::LineAt(size_t start) const {
    const char* from = text.data() + start;
    const char* stop = text.data() + text.size();
    const char* end = FindBreak(from, stop);
    return {from, static_cast<size_t>((end ? end : stop) - from)};
}

std::string_view KMemoryTextBox::LineText(int i) const {
    const size_t start = LineStart(i);
    if (start == std::string::npos) return {};
    return LineAt(start);
}

int KMemoryTextBox::LineLength(int i) {
    return static_cast<int>(LineText(i).size());
}

int KMemoryTextBox::GetLine(int i, char* buffer, int max) {
    if (max <= 0) return 0;
    const std::string_view line = LineText(i);
    const size_t n = std::min(line.size(), static_cast<size_t>(max));
    if (n > 0) std::memcpy(buffer, line.data(), n);  // a missing line has no bytes at all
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
    // The lines of start and end, and the lines after end's, which keep their text, in one
    // walk over the text; a line break that a position splits counts as before it.
    const char* at = text.data();
    const auto splitFrom = [at](int pos) { return pos > 0 && at[pos - 1] == '\r' ? pos - 1 : pos; };
    const int first = CountBreaks(at, at + start);
    const int last = first + CountBreaks(at + splitFrom(start), at + end);
    NoteEdit(first, CountBreaks(at + splitFrom(end), at + text.size()));
    const bool marksBelow = static_cast<int>(marks.size()) > first;
    const size_t n = std::strlen(replacement);
    if (start == end && static_cast<size_t>(end) == text.size())
        text.append(replacement, n);  // typing at the end, as the terminal pad always does
    else
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), replacement, n);
    selectionStart = selectionEnd = start + static_cast<int>(n);
    if (marksBelow) MoveMarks(first, last, first + CountBreaks(replacement, replacement + n));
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
    const size_t start = LineStart(i);
    if (start == std::string::npos) return;
    if (static_cast<int>(marks.size()) <= i) {
        if (kind == KLineKind::Input) return;
        marks.resize(static_cast<size_t>(i) + 1);
    }
    KLineMark& mark = marks[static_cast<size_t>(i)];
    mark.kind = kind;
    mark.hint.clear();
    if (kind == KLineKind::Input)
        mark.text.clear();
    else
        mark.text.assign(LineAt(start));
}

void KMemoryTextBox::SetLineHint(int i, std::string_view hint) {
    if (GetLineKind(i) != KLineKind::Result) return;
    marks[static_cast<size_t>(i)].hint.assign(hint);
}

std::string KMemoryTextBox::GetLineHint(int i) {
    if (GetLineKind(i) != KLineKind::Result) return {};
    return marks[static_cast<size_t>(i)].hint;
}

void KMemoryTextBox::SetText(const char* newText) {
    SetBytes(newText ? newText : "");
}

void KMemoryTextBox::SetBytes(std::string_view bytes) {
    text.assign(bytes);
    selectionStart = selectionEnd = 0;
    marks.clear();
    NoteEdit(0, 0);
}

void KMemoryTextBox::SetLines(int count, const std::function<std::string_view(int)>& line) {
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0) joined += "\r\n";
        joined += line(i);
    }
    SetBytes(joined);
}

int KMemoryTextBox::LineCount() {
    return 1 + CountBreaks(text.data(), text.data() + text.size());
}

void KMemoryTextBox::SetSelection(int start, int end) {
    end = Clamp(end);
    start = start < 0 ? end : Clamp(start);
    selectionStart = std::min(start, end);
    selectionEnd = std::max(start, end);
}
