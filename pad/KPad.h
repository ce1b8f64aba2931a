// KPad: the pad's central behaviour: evaluation of a line on Enter, notes, and Recalculate.
//
// Works on any KTextBox and one KInterpreter, both owned by the caller. Enter breaks the
// line at the caret, evaluates the whole line the caret (the selection's end) stood on,
// and writes the result or the error message under it, keeping it in the variable "#"; the
// lines it writes are marked in the box as a result or an error. Ctrl+Enter breaks the line
// without evaluating it and marks it a note. Recalculate evaluates every typed line again and
// brings what Enter wrote under each up to date. While a line is evaluated, the interpreter's
// host is the block of results above it (ResultBlock.h), for sum() and avg(). A line holding a
// NUL byte, which the language cannot read past, gets the message kNulByteMessage instead of a
// result of the part before the byte.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/KString.h"
#include "pad/KTextBox.h"
#include "pad/ResultBlock.h"
#include "vm/KInterpreter.h"

// What Enter writes under a line that holds a NUL byte.
inline constexpr char kNulByteMessage[] = "NUL byte in line";

class KPad {
public:
    KPad(KTextBox& textBox, KInterpreter& interpreter)
        : textBox(textBox), interpreter(interpreter) {}

    // Enter: break the line at the caret, then evaluate the line as it was.
    void OnEnter();
    // Ctrl+Enter: breaks the line at the caret without evaluating it; the line it ends is marked
    // a note unless it is blank or marked already.
    void OnLineBreak();
    // Evaluates the typed lines again from the top, on the interpreter emptied of its variables,
    // and rewrites the lines Enter wrote under them, so that the text becomes what typing the
    // typed lines into an empty pad, with Enter at the end of each, makes. Typed lines are those
    // that are not results, errors, notes or blank. Only the lines Enter wrote are changed, each
    // run of them by one replacement, from the bottom up; the caret stays on its line (on a
    // line Enter wrote that is rewritten, it goes to the end of the typed line above).
    void Recalculate();
    // What Recalculate computes, without changing the text: the interpreter's variables and "#"
    // become those the typed lines set, evaluated from the top on the interpreter emptied of
    // its variables; results that stand as Recalculate would write them get their hints. For a
    // pad just opened, whose text was typed in an earlier run.
    void RestoreVariables();
    // Marks the lines of a text that came without all its marks (a pad file written by another
    // program, or one whose marks were lost): evaluating the typed lines from the top as
    // Recalculate does, the run of unmarked lines right under a typed line that reads exactly as
    // what Enter writes for it becomes that line's result or error; lines marked already keep
    // their marks, every other line stays input. The text is not changed; the interpreter is
    // left with the variables the typed lines set.
    void MarkOutcomes();
    // Evaluates one trimmed line and writes the outcome at the caret.
    void EvaluateLine(const KString& line);
    // Replaces the selection by text, every LF written as CR LF.
    void InsertText(const KString& text);
    // The value of "#" as Enter writes it: a number as the numbers in use write it ("%g", or
    // "%.20g" for precise numbers), a string as it is. False, and
    // text left alone, while "#" does not exist (before the first evaluation).
    bool LastResultText(KString& text);
    // The results sum() and avg() read instead of the block above the line in the box (null:
    // the box's), for a pad whose box does not hold the lines above; it must outlive its use.
    void UseBlock(KResultBlock* block) { fixedBlock = block; }
    // Gives the hint of a typed line about to be evaluated (the interpreter as it stands before
    // the line, above: the results above it), "" for none; Enter and Recalculate put it on the
    // first result line written under the line. Without one, lines get no hints.
    using KHinter = std::function<std::string(std::string_view line, KResultBlock& above)>;
    void UseHints(KHinter hinter) { hints = std::move(hinter); }

private:
    // Evaluates a trimmed, non-empty line (a NUL byte follows its last byte) with block as the
    // results above it, keeps the outcome in "#", and gives the outcome's bytes (valid until the
    // next evaluation) and kind; false when the line gives nothing to write.
    bool Evaluate(std::string_view line, KResultBlock& block, std::string_view& out,
                  KLineKind& kind);
    // Keeps message in "#" and gives it as the outcome, an error.
    void Fail(const KString& message, std::string_view& out, KLineKind& kind);
    // Replaces the selection by out and a line break, and marks the lines of out as kind; gives
    // the first of them.
    int WriteOutcome(std::string_view out, KLineKind kind);
    // Recalculate, or with rewrite false RestoreVariables.
    void EvaluateAll(bool rewrite);
    // The hint of line (typed, trimmed) before it is evaluated; "" without hints.
    std::string HintBefore(std::string_view line, KResultBlock& block);
    // The block above line, as sum() sees it while the line is evaluated.
    KResultBlock& BlockAbove(int line);

    KTextBox& textBox;
    KInterpreter& interpreter;
    KBoxBlock boxBlock{textBox};
    KResultBlock* fixedBlock = nullptr;
    KHinter hints;
    KString outcome;  // the text of the last string or message written
    char numberText[KInterpreter::kValueNumberTextMax];  // the text of the last number written
};
