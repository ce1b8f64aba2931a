// KMemoryTextBox: a text box that lives in memory, for tests and the terminal pad.
//
// Holds the text as bytes with CR LF between lines, a selection and the pad's line marks;
// behaves like the desktop editor as far as the pad can tell. Positions outside the text are
// clamped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pad/KTextBox.h"

class KMemoryTextBox : public KTextBox {
public:
    std::string text;
    int selectionStart = 0, selectionEnd = 0;

    void GetSelection(int& start, int& end) override;
    int LineFromChar(int pos) override;
    int GetLine(int i, char* buffer, int max) override;
    void ReplaceSelection(const char* replacement) override;
    void SetText(const char* newText) override;
    // SetText of bytes that may hold NUL bytes, as a line read from a file may.
    void SetBytes(std::string_view bytes);
    // Lines may hold NUL bytes too.
    void SetLines(int count, const std::function<std::string_view(int)>& line) override;
    int LineCount() override;
    int LineLength(int i) override;
    void SetSelection(int start, int end) override;
    void ScrollCaret() override {}
    KLineKind GetLineKind(int i) override;
    void SetLineKind(int i, KLineKind kind) override;
    void SetLineHint(int i, std::string_view hint) override;
    std::string GetLineHint(int i) override;
    KEditedLines TakeEditedLines() override;

private:
    void NoteEdit(int firstLine, int tailLines);
    KEditedLines edited;
    // A line's mark, with the text the line had when it was marked.
    struct KLineMark {
        KLineKind kind = KLineKind::Input;
        std::string text;
        std::string hint;  // of a result line
    };

    int Clamp(int pos) const;
    // Byte offset where line i starts, or npos when there is no such line.
    size_t LineStart(int i) const;
    std::string_view LineText(int i) const;       // "" for a missing line; valid until a change
    std::string_view LineAt(size_t start) const;  // the line that starts at byte start
    // Lines first to last were replaced by first to newLast: the marks below move with their
    // lines, and the marks of the two edge lines stay with the new line that reads as they do.
    void MoveMarks(int first, int last, int newLast);

    std::vector<KLineMark> marks;  // by line; lines past its end have none
};
