// KTextBox: the text box the pad works on, as a small interface.
//
// The pad's text is one byte string (UTF-8 on Linux) in which lines are separated by
// CR LF; every position is a byte index from 0 into that text, CR LF counting as two.
// The pad logic needs only these operations, so it runs on the Qt editor and on the
// in-memory box of the tests and of lintrel-eval alike. Besides the text, a box keeps the
// pad's marks: which lines Enter wrote as a result or an error message, and which are notes.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The lines that edits may have changed: every line from `first` on, except the last `tail`
// lines, which hold the text they held (though they may have moved to other indexes).
// {INT_MAX, INT_MAX} means no edit; {0, 0} means any line.
struct KEditedLines {
    int first = 0;
    int tail = 0;
};

// What a line holds as far as the pad knows: typed input, what Enter wrote under a line, or a
// note (a line ended with Ctrl+Enter, which Recalculate leaves alone).
enum class KLineKind { Input, Result, Error, Note };

class KTextBox {
public:
    virtual ~KTextBox() = default;

    // The selection's start and end (start <= end; both equal the caret without one).
    virtual void GetSelection(int& start, int& end) = 0;
    // Index from 0 of the line that holds position pos; -1 when there is none.
    virtual int LineFromChar(int pos) = 0;
    // Copies at most max bytes of line i, without its line break, into buffer (no
    // terminator is written); returns how many were copied (0 for a missing line).
    virtual int GetLine(int i, char* buffer, int max) = 0;
    // Replaces the selection by text (a C string); the caret stands right after it.
    virtual void ReplaceSelection(const char* text) = 0;

    // The kind of line i: Input for a line without a mark, and for a missing line. A mark
    // moves with its line when lines are inserted or removed elsewhere, and holds only while
    // the line reads as it did when it was marked: a marked line that is edited is input.
    virtual KLineKind GetLineKind(int i) = 0;
    // Marks line i as holding what it holds now; Input removes the mark. A missing line is
    // left alone. Setting the text removes every mark.
    virtual void SetLineKind(int i, KLineKind kind) = 0;
    // A hint on result line i (pad/help/Hints.h): shown beside the line, never part of the text.
    // It holds while the line's result mark does; marking the line again, or setting the text,
    // takes it off, as does an empty hint. A box that shows no hints keeps none.
    virtual void SetLineHint(int /*i*/, std::string_view /*hint*/) {}
    // The hint of line i; empty when it has none (or its mark no longer holds).
    virtual std::string GetLineHint(int /*i*/) { return {}; }
    // The kind of every line, by line: GetLineKind of each, which a box that can walk its
    // lines in order answers in one walk rather than a search per line.
    virtual std::vector<KLineKind> LineKinds() {
        std::vector<KLineKind> kinds(static_cast<size_t>(LineCount()));
        for (size_t i = 0; i < kinds.size(); ++i)
            kinds[i] = GetLineKind(static_cast<int>(i));
        return kinds;
    }

    // Calls visit with the bytes and kind of line `line`, then of each line above it in turn,
    // until visit returns false or the top is passed; the bytes last until the next call. A box
    // that can walk its lines in order does so rather than search for each.
    virtual void WalkUp(int line, const std::function<bool(std::string_view, KLineKind)>& visit);

    // What restoring and saving the pad's state needs besides.
    virtual void SetText(const char* text) = 0;
    // Replaces the whole text by count lines (at least one), line(i) giving the bytes of line
    // i without its line break; each view need only last until the next call. The same as
    // SetText of the lines joined with CR LF, without the joined text: a box may take the
    // lines in pieces, so that a long pad is not held twice on its way in.
    virtual void SetLines(int count, const std::function<std::string_view(int)>& line);
    virtual int LineCount() = 0;  // 1 for an empty text
    // Bytes in line i without its line break (0 for a missing line), for a caller that wants a
    // whole long line in one read; -1 when the box cannot tell without reading the line.
    virtual int LineLength(int /*i*/) { return -1; }
    // Selects from start to end, caret at end; a start of -1 means no selection.
    virtual void SetSelection(int start, int end) = 0;
    virtual void ScrollCaret() = 0;

    // The lines that edits (and SetText) may have changed since the last call, so that a save
    // need not read every line of a long pad; starts a new count. A box that does not keep
    // track answers "any line".
    virtual KEditedLines TakeEditedLines() { return {}; }
};

// Line i of box, whole, without its line break ("" for a missing line).
std::string ReadWholeLine(KTextBox& box, int i);
