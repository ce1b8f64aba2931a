// KMemoryTextBox: a text box that lives in memory, for tests and the terminal pad.
//
// Holds the text as bytes with CR LF between lines, and a selection; behaves like the
// desktop editor as far as the pad can tell. Positions outside the text are clamped.
#pragma once

#include <string>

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
    KEditedLines TakeEditedLines() override;

private:
    void NoteEdit(int firstLine, int tailLines);
    KEditedLines edited;
    int Clamp(int pos) const;
    // Byte offset where line i starts, or npos when there is no such line.
    size_t LineStart(int i) const;
};

// A window that only remembers where it was put, on the screens a test gives it.
class KMemoryPadWindow : public KPadWindow {
public:
    KWindowRect rect;
    bool maximized = false;
    std::vector<KWindowRect> screens;
    KWindowSize smallest{1, 1};

    KWindowRect GetWindowRect() override { return rect; }
    void PlaceWindow(const KWindowRect& r) override { rect = r; }
    bool IsMaximized() override { return maximized; }
    void Maximize() override { maximized = true; }
    std::vector<KWindowRect> Screens() override { return screens; }
    KWindowSize SmallestUseful() override { return smallest; }
};
