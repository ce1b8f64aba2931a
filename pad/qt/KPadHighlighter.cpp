#include "pad/qt/KPadHighlighter.h"

#include <QPalette>
#include <algorithm>
#include <cstring>
#include <string>

#include "pad/PadFunctions.h"
#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KUtf8Text.h"
#include "vm/KInterpreter.h"

namespace {

// Block states: whether the line ends inside a block comment that goes on below.
constexpr int kPlainEnd = 0;
constexpr int kCommentGoesOn = 1;
// Scanned before a line that starts inside a block comment, so the tokenizer sees it open. The
// blank keeps a slash at the start of the line from closing it as "/*/" would.
constexpr char kCommentOpener[] = "/* ";
constexpr int kOpenerBytes = 3;
static_assert(sizeof kCommentOpener == kOpenerBytes + 1);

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

}  // namespace

KPadHighlighter::KPadHighlighter(QTextDocument* document, const KInterpreter& interpreter,
                                 const QPalette& palette)
    : QSyntaxHighlighter(document), interpreter(interpreter), formats(PadFormats(palette)) {}

void KPadHighlighter::SetPalette(const QPalette& palette) {
    KPadFormats next = PadFormats(palette);
    if (next == formats) return;
    formats = std::move(next);
    rehighlight();
}

const QTextCharFormat& KPadHighlighter::Format(KPadStyle style) const {
    return formats[static_cast<size_t>(style)];
}

bool KPadHighlighter::StartsInComment(const QTextBlock& block) {
    const QTextBlock previous = block.previous();
    return previous.isValid() && previous.userState() == kCommentGoesOn;
}

bool KPadHighlighter::TokenStyle(int32_t kind, const char* text, KPadStyle& style) const {
    if (kind == TK_Ident) {
        const int f = interpreter.FindFunction(text);
        if (f < 0) {
            style = KPadStyle::Name;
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
    if (owner.TokenStyle(kind, text, style)) spans.push_back({style, column, length});
    return 0;
}

void KPadHighlighter::highlightBlock(const QString& text) {
    const KLineKind kind = LineKindOf(currentBlock());
    if (kind != KLineKind::Input) {
        setFormat(0, static_cast<int>(text.size()),
                  Format(kind == KLineKind::Result ? KPadStyle::Result : KPadStyle::Error));
        setCurrentBlockState(kPlainEnd);
        return;
    }

    // The tokenizer reads bytes; a line feed after the line delivers a line comment, and an
    // unclosed string or comment, up to the line's end.
    const bool inComment = previousBlockState() == kCommentGoesOn;
    scan.usualPrecedence = interpreter.usualPrecedence;
    const int offset = inComment ? kOpenerBytes : 0;
    std::string bytes = inComment ? kCommentOpener : "";
    AppendUtf8(text, bytes);
    bytes += '\n';
    scan.Tokenize(bytes.c_str());

    const std::vector<int> column = Utf8Columns(text);
    const int lineBytes = static_cast<int>(bytes.size()) - 1 - offset;
    for (const KLineScan::KSpan& span : scan.spans) {
        const int from = std::clamp(span.start - offset, 0, lineBytes);
        const int to = std::clamp(span.start + span.length - offset, 0, lineBytes);
        const int first = column[static_cast<size_t>(from)];
        const int end = column[static_cast<size_t>(to)];
        if (end > first) setFormat(first, end - first, Format(span.style));
    }
    setCurrentBlockState(scan.endsInComment ? kCommentGoesOn : kPlainEnd);
}
