// KQtLineMark: the pad's marks of result and error lines, kept on the editor's blocks.
//
// A mark is user data on a QTextBlock, so it moves with its line as lines are inserted or
// removed above it; it keeps the text the line had when marked and counts only while the line
// still reads so. Setting a mark leaves the line's style as it is: the highlighter styles the
// line again when its text changes, or when the text box asks it to.
#pragma once

#include <QAbstractUndoItem>
#include <QString>
#include <QTextBlock>

#include "pad/KTextBox.h"

class QTextDocument;

// The kind of block: its mark's while its text is the marked text, Input otherwise.
KLineKind LineKindOf(const QTextBlock& block);
// Marks block as holding its present text; Input removes the mark.
void MarkBlock(QTextBlock block, KLineKind kind);
// After a change from position that added `added` characters: a mark left on the change's
// first line that now reads as its last line (a line broken at its start) moves there. Returns
// whether it moved: both lines then want styling again.
bool SettleMarks(QTextDocument& document, int position, int added);

// One mark set by the pad, as a step of the document's undo history: undone and redone with
// the text changes of the same edit block, whose change signal restyles the line.
class KLineMarkUndo : public QAbstractUndoItem {
public:
    KLineMarkUndo(QTextDocument& document, int blockNumber, KLineKind before, KLineKind after)
        : document(document), blockNumber(blockNumber), before(before), after(after) {}
    void undo() override;
    void redo() override;

private:
    QTextDocument& document;
    int blockNumber;
    KLineKind before, after;
};
