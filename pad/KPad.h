// KPad: the pad's central behaviour, evaluation of a line on Enter.
//
// Works on any KTextBox and one KInterpreter, both owned by the caller. Enter breaks the
// line at the caret, evaluates the whole line the caret (the selection's end) stood on,
// and writes the result or the error message under it, keeping it in the variable "#"; the
// lines it writes are marked in the box as a result or an error.
#pragma once

#include "core/KString.h"
#include "pad/KTextBox.h"

class KInterpreter;

class KPad {
public:
    KPad(KTextBox& textBox, KInterpreter& interpreter)
        : textBox(textBox), interpreter(interpreter) {}

    // Enter: break the line at the caret, then evaluate the line as it was.
    void OnEnter();
    // Evaluates one trimmed line and writes the outcome at the caret.
    void EvaluateLine(const KString& line);
    // Replaces the selection by text, every LF written as CR LF.
    void InsertText(const KString& text);
    // The value of "#" as Enter writes it: a number as the numbers in use write it ("%g", or
    // "%.20g" for precise numbers), a string as it is. False, and
    // text left alone, while "#" does not exist (before the first evaluation).
    bool LastResultText(KString& text);

private:
    // EvaluateLine's work on the characters of a trimmed, non-empty line.
    void Evaluate(const char* line);
    // Replaces the selection by the n bytes at out and a line break, and marks the lines of out
    // as kind.
    void WriteOutcome(const char* out, int n, KLineKind kind);

    KTextBox& textBox;
    KInterpreter& interpreter;
};
