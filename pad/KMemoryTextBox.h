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

private:
    int Clamp(int pos) const;
    // Byte offset where line i starts, or npos when there is no such line.
    size_t LineStart(int i) const;
};

// A window that only remembers where it was put, for tests.
class KMemoryPadWindow : public KPadWindow {
public:
    KWindowRect rect;
    KWindowRect GetWindowRect() override { return rect; }
    void PlaceWindow(const KWindowRect& r) override { rect = r; }
};
