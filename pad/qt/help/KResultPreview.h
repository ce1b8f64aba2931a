// KResultPreview: the result the caret's line would give, shown faintly after it (KPadEditor's
// preview) while the user types.
//
// Only a typed line shows one (not a line Enter wrote, nor a note), and only a result: nothing
// for a line that would write a message or nothing. It is found as the explanation (F2) finds
// what Enter writes: on a scratch copy of the interpreter, with the results above the line for
// sum() and avg(), changing nothing. Long results are cut to what a line can show; with precise
// numbers the preview says so. A line longer than kWindowExplainLimit (pad/help/Explain.h) shows
// none: it is not even read. The total of the results above the line is kept while nothing
// above it changes: typing under a block of thousands of results would otherwise read them all
// again at every key.
#pragma once

#include <QMetaObject>

#include "pad/ResultBlock.h"
#include "pad/qt/editor/KPadEditor.h"

class KInterpreter;
class KTextBox;

class KResultPreview {
public:
    // The preview of editor's caret line, read through lines (the pad's text box over editor)
    // with interpreter's variables; all three must outlive it. It starts turned off.
    KResultPreview(KPadEditor& editor, KTextBox& lines, const KInterpreter& interpreter)
        : editor(editor), lines(lines), interpreter(interpreter) {}
    ~KResultPreview();
    KResultPreview(const KResultPreview&) = delete;
    KResultPreview& operator=(const KResultPreview&) = delete;

    void TurnOn(bool on);
    bool IsOn() const { return on; }

private:
    // The results above the caret's line: added up once, then kept until a change above the
    // line.
    class KKeptBlock : public KResultBlock {
    public:
        const KResultTotal& Total(bool precise) override;
        KResultPreview* preview = nullptr;
    };

    KPadEditor::KPreview Compute();

    KPadEditor& editor;
    KTextBox& lines;
    const KInterpreter& interpreter;
    bool on = false;
    KKeptBlock above;
    int line = -1;        // the line the preview is computed for
    int blockStart = -1;  // the editor's position where that line starts
    bool kept = false;    // keptTotal holds the results above that line, added up
    KResultTotal keptTotal;
    QMetaObject::Connection changeWatch;
};
