// KQtTextBox: the pad's text box (KTextBox) over a QPlainTextEdit.
//
// The pad sees byte positions in the UTF-8 text with CR LF between lines; the editor keeps
// UTF-16 lines (blocks) with one separator between them. The box maps between the two with a
// cache of every line's starting byte, invalidated from the first line a change touches, so a
// caret near the end of a long pad costs one line's worth of work, not the whole text's. The
// pad's line marks live on the editor's blocks (KQtLineMark.h).
//
// A line of more than 65,536 characters arriving with a whole text (SetText, SetLines) is shown
// wrapped, in blocks of 8,192 characters that say they continue the line (KQtLineMark.h): the
// editor lays out a block whole, and a line of megabytes laid out at once takes seconds and
// gigabytes. The pad still sees one line; a line break typed or pasted into it ends the line
// there, and undo and redo never change how many lines the pieces make. Once a text has
// wrapped lines, any change makes the box work out lines and blocks afresh from the line it
// touched, and every line counts as edited.
#pragma once

#include <QMetaObject>
#include <QTextBlock>
#include <functional>
#include <string_view>
#include <vector>

#include "pad/KTextBox.h"

class QPlainTextEdit;
class QTextDocument;

class KQtTextBox : public KTextBox {
public:
    // Works on editor, which must outlive the box; the editor keeps its document throughout.
    // restyle (when given) styles a line again whose mark changed without its text: the
    // editor's highlighter. It is not called inside an edit block, where the highlighter's own
    // update would swallow the document's pending change signal.
    explicit KQtTextBox(QPlainTextEdit& editor,
                        std::function<void(const QTextBlock&)> restyle = {});
    ~KQtTextBox() override;
    KQtTextBox(const KQtTextBox&) = delete;
    KQtTextBox& operator=(const KQtTextBox&) = delete;

    void GetSelection(int& start, int& end) override;
    int LineFromChar(int pos) override;
    int GetLine(int i, char* buffer, int max) override;
    void ReplaceSelection(const char* text) override;
    void SetText(const char* text) override;
    void SetLines(int count, const std::function<std::string_view(int)>& line) override;
    int LineCount() override;
    int LineLength(int i) override;
    void SetSelection(int start, int end) override;
    void ScrollCaret() override;
    KLineKind GetLineKind(int i) override;
    void SetLineKind(int i, KLineKind kind) override;
    void SetLineHint(int i, std::string_view hint) override;
    std::string GetLineHint(int i) override;
    std::vector<KLineKind> LineKinds() override;
    void WalkUp(int line, const std::function<bool(std::string_view, KLineKind)>& visit) override;
    KEditedLines TakeEditedLines() override;

    // Runs edit as one step of the editor's undo history: the text it changes and the marks
    // it sets are undone, and redone, together.
    void RunAsOneStep(const std::function<void()>& edit);

    // The editor's text between the positions from and to was just put in, by a paste or a
    // drop: a line break in it ends the line there, also inside a long line's pieces. Other
    // edits of the editor are followed without a call.
    void InsertedBetween(int from, int to);

    // Byte offset of the editor's position pos (a QChar index into the document).
    int ByteFromPosition(int pos);
    // Editor position of byte offset bytes, clamped to the text; an offset inside a character
    // gives its start, one between CR and LF the end of that line.
    int PositionFromByte(int bytes);
    // Bytes in the whole text.
    int ByteLength();

private:
    QTextDocument& Document() const;
    // Whether block begins a line of the pad (and is not a piece continuing the one before).
    bool StartsLine(const QTextBlock& block) const;
    // The first block of every line, by line (with wrapped lines only).
    const std::vector<int>& LineBlocks();
    // The first block of line `line`; invalid when there is no such line.
    QTextBlock LineBlock(int line);
    // The line that block belongs to.
    int LineOfBlock(const QTextBlock& block);
    // Bytes in the line that begins at block first; *next gets the first block of the next.
    int LineBytes(const QTextBlock& first, QTextBlock* next = nullptr) const;
    // Byte offset at which line (block) number `line` starts; extends the cache up to it.
    int LineStart(int line);
    // Extends the cache until it holds a line starting beyond bytes, or every line.
    void CacheThrough(int bytes);
    void OnContentsChange(int position, int added);
    // The text from position on changed, and holds `added` characters there now: the line
    // starts after it are worked out again, and the lines it touched count as edited.
    void FollowEdit(int position, int added);

    void Restyle(const QTextBlock& block);

    QPlainTextEdit& editor;
    std::function<void(const QTextBlock&)> restyle;
    std::vector<int> lineStarts;  // lineStarts[i]: first byte of line i, for the lines cached
    KEditedLines edited;  // the lines changed since the last TakeEditedLines; {0, 0} at first
    QMetaObject::Connection changeWatch;
    QMetaObject::Connection editWatch;
    bool inStep = false;           // inside RunAsOneStep: marks are recorded for undo
    bool wrapped = false;          // some line is shown over several blocks
    bool settling = false;         // inside InsertedBetween
    int editRevision = -1;         // the document's revision after the last edit (not an undo)
    int settledRevision = -1;      // the revision whose line breaks InsertedBetween settled
    qint64 lastPiece = 0;          // the last piece number given
    std::vector<int> lineBlocks;   // LineBlocks(), as far as it is known
    bool lineBlocksWhole = false;  // lineBlocks holds every line
};
