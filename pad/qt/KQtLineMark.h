// KQtLineMark: what the pad keeps on the editor's blocks: the marks of result and error lines,
// and where a long line is shown wrapped over several blocks.
//
// A mark is user data on a QTextBlock, so it moves with its block as lines are inserted or
// removed above it. A mark keeps the text the line had when marked and counts only while the
// line still reads so. Setting a mark leaves the line's style as it is: the highlighter styles
// the line again when its text changes, or when the text box asks it to.
//
// A block that continues the line of the block before it (a piece of a very long line, shown
// wrapped so that the editor lays out a bounded piece at a time) carries a piece number of its
// own in its block format. The editor's undo history keeps block formats (user data it drops),
// so a piece removed and brought back by undo or redo continues its line again. A block break
// the user makes gives the new block the format of a block around it, piece number included:
// StartLinesAfterBreaks takes it off, and a block whose number is the one of the block before
// counts as a line of its own meanwhile. When two blocks are joined, the first keeps its
// format: joining a piece to the one before makes them one block of the same line.
#pragma once

#include <QAbstractUndoItem>
#include <QString>
#include <QTextBlock>

#include "pad/KTextBox.h"

class QTextDocument;

// The kind of block: its mark's while its text is the marked text, Input otherwise.
KLineKind LineKindOf(const QTextBlock& block);
// Marks block as holding its present text; Input removes the mark. A hint the block had goes.
void MarkBlock(QTextBlock block, KLineKind kind);
// The hint of a result block (pad/help/Hints.h): it holds while the block's result mark does.
void SetBlockHint(QTextBlock block, const QString& hint);
// The block's hint; empty without one, or when its mark no longer holds.
QString HintOf(const QTextBlock& block);
// After a change from position that added `added` characters: a mark left on the change's
// first line that now reads as its last line (a line broken at its start) moves there. Returns
// whether it moved: both lines then want styling again.
bool SettleMarks(QTextDocument& document, int position, int added);

// The piece number of block; 0 for none.
qint64 PieceNumber(const QTextBlock& block);
// Whether block continues the line of the block before it: it has a piece number, and the
// block before has another.
bool ContinuesLine(const QTextBlock& block);
// Makes block a continuation of the line before it, as piece number `piece` (above 0, and not
// that of a neighbour). Records no undo step of its own while the document keeps no history.
void SetContinuesLine(QTextBlock block, qint64 piece);
// The text between the editor positions from and to was just put in by the user: every block
// that one of its line breaks begins starts a line, so its piece number goes, joined to the
// document's last undo step so that undo and redo bring back text and formats together.
void StartLinesAfterBreaks(QTextDocument& document, int from, int to);
// The first and the last block of the line that block is part of.
struct KLineBlocks {
    QTextBlock first, last;
};
KLineBlocks LineBlocksOf(const QTextBlock& block);
// The line's text, its blocks joined; false, and text left alone, when it has more than most
// characters (found without reading them).
bool LineTextUpTo(const KLineBlocks& line, qsizetype most, QString& text);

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
