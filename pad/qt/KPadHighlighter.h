// KPadHighlighter: styles the pad's lines in the editor.
//
// A line Enter wrote (KQtLineMark.h) is styled whole as a result or an error; any other line
// is split by the language's own tokenizer, and each token styled by its kind, a name by
// whether the interpreter's function table holds it as a built-in or as a pad function. A
// block comment left open carries on into the lines below. Numbers are read as the
// interpreter's precedence reads them (under usual precedence 1e-3 is one number). The text
// is never changed.
#pragma once

#include <QSyntaxHighlighter>
#include <vector>

#include "lang/KTokenizer.h"
#include "pad/qt/KPadStyles.h"

class KInterpreter;
class QPalette;

class KPadHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Styles document with the formats of palette; reads interpreter's function table, which
    // must outlive the highlighter (and may change: a name is looked up when styled).
    KPadHighlighter(QTextDocument* document, const KInterpreter& interpreter,
                    const QPalette& palette);

    // Takes the formats of palette and, when they differ, styles the whole document again.
    void SetPalette(const QPalette& palette);
    const QTextCharFormat& Format(KPadStyle style) const;
    // Whether block, once styled, starts inside a block comment left open above it.
    static bool StartsInComment(const QTextBlock& block);

protected:
    void highlightBlock(const QString& text) override;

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

        bool OnBegin() override;
        int OnToken(int32_t kind, const char* text, int line, int column) override;

    private:
        const KPadHighlighter& owner;
    };

    // The style of a token, or false for one shown as plain text (blanks, stray bytes).
    bool TokenStyle(int32_t kind, const char* text, KPadStyle& style) const;

    const KInterpreter& interpreter;
    KPadFormats formats;
    KLineScan scan{*this};
};
