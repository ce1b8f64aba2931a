// KPadHighlighter: styles the pad's lines in the editor, on demand.
//
// A line Enter wrote (KQtLineMark.h) is styled whole as a result or an error; any other line
// is split by the language's own tokenizer, and each token styled by its kind, a name by
// whether the interpreter's function table holds it as a built-in or as a pad function. A
// block comment left open carries on into the lines below. Numbers are read
// as the interpreter's precedence reads them (under usual precedence 1e-3 is one number). The
// text is never changed.
//
// Only the lines that are shown get styles: the editor asks for them (Show) before it paints,
// and an edit restyles the lines it touched. So a long pad opens and scrolls at the cost of
// its visible lines, whatever its length. What each line needs to know from above, whether it
// starts inside a block comment, is kept on every block whose state is known; a line with no
// comment opener (or, inside a comment, no closer) passes the state on unread, so working out
// the state at a line far down reads the tokenizer only on lines that hold such marks, and a
// text without any opener needs no such work at all.
// Styles are applied to the blocks' layouts and the layout told, without the change signal of
// the document, so styling never counts as an edit of the text.
#pragma once

#include <QObject>
#include <QTextBlock>
#include <vector>

#include "lang/KTokenizer.h"
#include "pad/qt/editor/KPadStyles.h"

class KInterpreter;
class QPalette;
class QTextDocument;

class KPadHighlighter : public QObject {
    Q_OBJECT

public:
    // Styles document, which must outlive it, with the formats of palette; reads
    // interpreter's function table, which must outlive the highlighter (and may change: a name
    // is looked up when styled).
    KPadHighlighter(QTextDocument* document, const KInterpreter& interpreter,
                    const QPalette& palette);

    // Takes the formats of palette and, when they differ, styles again every line that has
    // styles.
    void SetPalette(const QPalette& palette);
    const QTextCharFormat& Format(KPadStyle style) const;
    // Styles again every line that has styles, for a change in how the language reads a line
    // (the precedence choice); where comments start and end does not change with it.
    void Rescan();
    // Whether block starts inside a block comment left open above it; works out the state of
    // the lines above it that are not known yet.
    bool StartsInComment(const QTextBlock& block);

    // Styles block unless it is styled already: the editor calls it for each line it shows.
    void Show(const QTextBlock& block);
    // Styles block again, for a change the text does not show (a line mark).
    void Restyle(const QTextBlock& block);
    // Pause forgets every line's state and styles, and until Resume the text's changes are not
    // followed; lines get styles again as they are shown. For a change of the whole text, such
    // as restoring it.
    void Pause();
    void Resume();

    // Whether block has styles now (it was shown, or edited, since its text last changed).
    static bool IsStyled(const QTextBlock& block);

private:
    // One scan of a line: the styled tokens as byte ranges of the scanned text.
    class KLineScan : public KTokenizer {
    public:
        struct KSpan {
            KPadStyle style;
            int start, length;
        };
        explicit KLineScan(const KPadHighlighter& owner) : owner(owner) {}
        std::vector<KSpan> spans;
        bool endsInComment = false;  // the line ends inside a block comment
        bool wantSpans = true;       // false: only endsInComment is wanted

        bool OnBegin() override;
        int OnToken(int32_t kind, const char* text, int line, int column) override;

    private:
        const KPadHighlighter& owner;
    };

    // The style of a token, or false for one shown as plain text (blanks, stray bytes).
    bool TokenStyle(int32_t kind, const char* text, KPadStyle& style) const;

    void OnContentsChange(int position, int removed, int added);
    static bool HasOpener(const QString& text);  // holds a block comment's opener
    bool DocumentHasOpener() const;
    // While the text holds no opener, lines are styled without their states being worked
    // out; once the change from first to last brings one, the lines outside it are known to
    // start and end outside a comment.
    void TakeOpenersFrom(const QTextBlock& first, const QTextBlock& last);
    // Works out block's state (and with styled, its styles) from whether it starts inside a
    // comment; returns whether it ends inside one.
    bool Settle(QTextBlock block, bool startsInComment, bool styled);
    // After block's state changed: the known lines below whose start no longer agrees with the
    // line above them are worked out again, styled ones with their styles.
    void CarryOn(QTextBlock block);
    // Scans text (bytes, one line) as starting inside a comment or not.
    void Scan(const QString& text, bool startsInComment, bool wantSpans);

    QTextDocument* document;
    const KInterpreter& interpreter;
    KPadFormats formats;
    KLineScan scan{*this};
    bool paused = false;
    bool noOpener = true;  // no line holds "/*", so every line starts outside a comment
};
