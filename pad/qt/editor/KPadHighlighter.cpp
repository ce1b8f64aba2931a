#include "pad/qt/editor/KPadHighlighter.h"

#include <QPalette>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <string>

#include "pad/PadFunctions.h"
#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KUtf8Text.h"
#include "vm/Builtins.h"
#include "vm/KInterpreter.h"

namespace {

// A block's state, kept as its user state: unknown, or what is known of the line as bits.
constexpr int kUnknown = -1;
constexpr int kEndsInComment = 1;    // the line ends inside a block comment that goes on below
constexpr int kStartsInComment = 2;  // the line above ended inside one
constexpr int kStyled = 4;           // the line's styles are applied

// A change of up to this many lines is styled at once; the lines of a longer one (a paste, a
// whole new text) get their styles when they are shown.
constexpr int kStyledAtOnce = 256;

struct KKindStyle {
    int32_t kinds;  // a mask of token kinds
    KPadStyle style;
};

// Styles by token kind; identifiers are styled by name (TokenStyle), blanks and stray bytes
// not at all.
constexpr KKindStyle kKindStyles[] = {
    {TK_Number, KPadStyle::Number},
    {TK_QString | TK_TString, KPadStyle::String},
    {TK_Comment | TK_EolComment, KPadStyle::Comment},
    {kSingleCharKinds, KPadStyle::Operator},  // operators and punctuation
};

bool Known(const QTextBlock& block) {
    return block.userState() != kUnknown;
}

bool EndsInComment(const QTextBlock& block) {
    return Known(block) && (block.userState() & kEndsInComment) != 0;
}

}  // namespace

KPadHighlighter::KPadHighlighter(QTextDocument* document, const KInterpreter& interpreter,
                                 const QPalette& palette)
    : document(document), interpreter(interpreter), formats(PadFormats(palette)) {
    connect(document, &QTextDocument::contentsChange, this, &KPadHighlighter::OnContentsChange);
    noOpener = !DocumentHasOpener();
}

bool KPadHighlighter::HasOpener(const QString& text) {
    return text.contains(QLatin1String(kCommentOpener));
}

bool KPadHighlighter::DocumentHasOpener() const {
    // The whole text as one string is searched three times as fast as line by line, but is a
    // second copy of the text: a very long pad is searched line by line.
    constexpr int kWholeTextChars = 1 << 23;
    if (document->characterCount() <= kWholeTextChars) return HasOpener(document->toPlainText());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (HasOpener(block.text())) return true;
    return false;
}

bool KPadHighlighter::IsStyled(const QTextBlock& block) {
    return Known(block) && (block.userState() & kStyled) != 0;
}

void KPadHighlighter::SetPalette(const QPalette& palette) {
    KPadFormats next = PadFormats(palette);
    if (next == formats) return;
    formats = std::move(next);
    Rescan();
}

void KPadHighlighter::Rescan() {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (IsStyled(block)) Settle(block, (block.userState() & kStartsInComment) != 0, true);
    }
}

const QTextCharFormat& KPadHighlighter::Format(KPadStyle style) const {
    return formats[static_cast<size_t>(style)];
}

void KPadHighlighter::Show(const QTextBlock& block) {
    if (!block.isValid() || IsStyled(block)) return;
    // A known line keeps its end, so the lines below stay as they are.
    Settle(block, StartsInComment(block), true);
}

void KPadHighlighter::Restyle(const QTextBlock& block) {
    if (!block.isValid()) return;
    Settle(block, StartsInComment(block), true);
    CarryOn(block);
}

void KPadHighlighter::Pause() {
    // Forgotten now, while the text is as it was (at the opening, empty): the lines that the
    // change adds start unknown.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (IsStyled(block)) {
            block.layout()->clearFormats();
            document->markContentsDirty(block.position(), block.length());
        }
        block.setUserState(kUnknown);
    }
    paused = true;
}

void KPadHighlighter::Resume() {
    paused = false;
    // One search of the new text spares a long pad that has no comment (most) the walk over
    // the lines above the first one shown.
    noOpener = !DocumentHasOpener();
}

bool KPadHighlighter::TokenStyle(int32_t kind, const char* text, KPadStyle& style) const {
    if (kind == TK_Ident) {
        const int f = interpreter.FindFunction(text);
        if (f < 0) {
            // pi and e are the language's own names, also where a variable has taken one.
            style = FindConstant(text) ? KPadStyle::Builtin : KPadStyle::Name;
        } else {
            style = interpreter.functions[f].callback == PadFunctions ? KPadStyle::HostFunction
                                                                      : KPadStyle::Builtin;
        }
        return true;
    }
    for (const KKindStyle& row : kKindStyles) {
        if (kind & row.kinds) {
            style = row.style;
            return true;
        }
    }
    return false;
}

bool KPadHighlighter::KLineScan::OnBegin() {
    spans.clear();
    endsInComment = false;
    return true;
}

int KPadHighlighter::KLineScan::OnToken(int32_t kind, const char* text, int line, int column) {
    KTokenizer::OnToken(kind, text, line, column);
    if (line != 0) return 0;  // only the line feed added after the text reaches line 1
    const int length = static_cast<int>(std::strlen(text));
    // A block comment cut off by the line feed is delivered with it: it goes on below.
    if (kind == TK_Comment && length > 0 && text[length - 1] == '\n') endsInComment = true;
    KPadStyle style;
    if (wantSpans && owner.TokenStyle(kind, text, style)) spans.push_back({style, column, length});
    return 0;
}

void KPadHighlighter::OnContentsChange(int position, int /*removed*/, int added) {
    if (paused) return;
    const QTextBlock first = document->findBlock(position);
    if (!first.isValid()) return;
    QTextBlock last = document->findBlock(position + added);
    if (!last.isValid()) last = document->lastBlock();
    const bool styled = last.blockNumber() - first.blockNumber() < kStyledAtOnce;
    if (noOpener) TakeOpenersFrom(first, last);
    bool inComment = StartsInComment(first);
    for (QTextBlock block = first;; block = block.next()) {
        inComment = Settle(block, inComment, styled);
        if (block == last || !block.next().isValid()) break;
    }
    CarryOn(last);
}

void KPadHighlighter::TakeOpenersFrom(const QTextBlock& first, const QTextBlock& last) {
    for (QTextBlock block = first;; block = block.next()) {
        if (HasOpener(block.text())) break;
        if (block == last || !block.next().isValid()) return;
    }
    // The first opener: every line outside the change starts and ends outside a comment,
    // as the text was until now; written down, that makes the known lines reach from the top
    // again, so the change carries on through them as far as it goes.
    noOpener = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block == first) {
            while (block != last && block.next().isValid())
                block = block.next();
            continue;
        }
        if (!Known(block)) block.setUserState(0);
    }
}

bool KPadHighlighter::StartsInComment(const QTextBlock& block) {
    if (noOpener) return false;
    QTextBlock top = block.previous();
    if (!top.isValid()) return false;
    if (Known(top)) return EndsInComment(top);
    // Lines are known from the first one down, so the lines above the first known one are
    // worked out from there (or from the top of the text).
    while (!Known(top) && top.previous().isValid())
        top = top.previous();
    bool inComment = Known(top) ? EndsInComment(top) : Settle(top, false, false);
    for (QTextBlock line = top.next(); line.isValid() && line != block; line = line.next())
        inComment = Settle(line, inComment, false);
    return inComment;
}

void KPadHighlighter::Scan(const QString& text, bool startsInComment, bool wantSpans) {
    // The tokenizer reads bytes; a line feed after the line delivers a line comment, and an
    // unclosed string or comment, up to the line's end.
    scan.usualPrecedence = interpreter.usualPrecedence;
    std::string bytes = startsInComment ? kOpenCommentPrefix : "";
    AppendUtf8(text, bytes);
    bytes += '\n';
    scan.wantSpans = wantSpans;
    scan.Tokenize(bytes.c_str());
}

bool KPadHighlighter::Settle(QTextBlock block, bool startsInComment, bool styled) {
    const KLineKind kind = LineKindOf(block);
    bool endsInComment = false;
    QList<QTextLayout::FormatRange> ranges;
    if (kind == KLineKind::Result || kind == KLineKind::Error) {
        // A line Enter wrote is styled whole and ends any comment above it.
        if (styled && block.length() > 1) {
            ranges.append(
                {0, block.length() - 1,
                 Format(kind == KLineKind::Result ? KPadStyle::Result : KPadStyle::Error)});
        }
    } else {
        const QString text = block.text();
        // Only a comment's opener (or, inside one, its closer) can change what comes next.
        const char16_t* mark = startsInComment ? u"*/" : u"/*";
        if (!styled && !text.contains(QStringView(mark))) {
            endsInComment = startsInComment;
        } else {
            Scan(text, startsInComment, styled);
            endsInComment = scan.endsInComment;
        }
        if (styled) {
            const int offset = startsInComment ? kOpenCommentPrefixBytes : 0;
            const std::vector<int> column = Utf8Columns(text);
            const int lineBytes = static_cast<int>(column.size()) - 1;
            for (const KLineScan::KSpan& span : scan.spans) {
                const int from = std::clamp(span.start - offset, 0, lineBytes);
                const int to = std::clamp(span.start + span.length - offset, 0, lineBytes);
                const int start = column[static_cast<size_t>(from)];
                const int end = column[static_cast<size_t>(to)];
                if (end > start) ranges.append({start, end - start, Format(span.style)});
            }
        }
    }
    block.setUserState((endsInComment ? kEndsInComment : 0) |
                       (startsInComment ? kStartsInComment : 0) | (styled ? kStyled : 0));
    if (styled) {
        // The layout is told of new styles directly: the document's change signal would
        // report them as an edit of the text.
        QTextLayout* layout = block.layout();
        if (layout->formats() != ranges) {
            layout->setFormats(ranges);
            document->markContentsDirty(block.position(), block.length());
        }
    }
    return endsInComment;
}

void KPadHighlighter::CarryOn(QTextBlock block) {
    bool inComment = EndsInComment(block);
    for (block = block.next(); block.isValid() && Known(block); block = block.next()) {
        if (((block.userState() & kStartsInComment) != 0) == inComment) return;
        inComment = Settle(block, inComment, IsStyled(block));
    }
}
