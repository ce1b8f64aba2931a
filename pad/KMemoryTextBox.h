// KMemoryTextBox: a text box that lives in memory, for tests and the terminal pad.
//
// Holds the text as bytes with CR LF between lines, a selection and the pad's line marks;
// behaves like the desktop editor as far as the pad can tell. Positions outside the text are
// clamped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pad/KPadWindow.h"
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
    int LineCount() override;
    void SetSelection(int start, int end) override;
    void ScrollCaret() override {}
    KLineKind GetLineKind(int i) override;
    void SetLineKind(int i, KLineKind kind) override;
    KEditedLines TakeEditedLines() override;

private:
    void NoteEdit(int firstLine, int tailLines);
    KEditedLines edited;
    // A line's mark, with the text the line had when it was marked.
    struct KLineMark {
        KLineKind kind = KLineKind::Input;
        std::string text;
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

// A window that only remembers where it was put, on the screens a test gives it.
class KMemoryPadWindow : public KPadWindow {
public:
    KWindowRect rect;
    bool maximized = false;
    std::vector<KWindowRect> screens;
    KWindowSize smallest{1, 1};
    KWindowSize frame;        // what a window manager put around it
    KWindowSize assumed;      // the frame size the last opening counted on

    KWindowRect GetWindowRect() override { return rect; }
    void PlaceWindow(const KWindowRect& r) override { rect = r; }
    bool IsMaximized() override { return maximized; }
    void Maximize() override { maximized = true; }
    std::vector<KWindowRect> Screens() override { return screens; }
    KWindowSize SmallestUseful() override { return smallest; }
    KWindowSize FrameSize() override { return frame; }
    void AssumeFrameSize(KWindowSize size) override { assumed = size; }
};
