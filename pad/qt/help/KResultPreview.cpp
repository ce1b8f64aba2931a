#include "pad/qt/help/KResultPreview.h"

#include <QTextCursor>
#include <string>

#include "pad/KTextBox.h"
#include "pad/ResultBlock.h"
#include "pad/help/Explain.h"
#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KUtf8Text.h"
#include "vm/KInterpreter.h"

namespace {
constexpr int kMaxPreviewChars = 200;  // a longer result is cut, with an ellipsis
}  // namespace

KResultPreview::~KResultPreview() {
    QObject::disconnect(changeWatch);
    if (on) editor.SetPreviewSource(nullptr);
}

const KResultTotal& KResultPreview::KKeptBlock::Total(bool precise) {
    KResultPreview& p = *preview;
    if (!p.kept || p.keptTotal.precise != precise) {
        KBoxBlock box(p.lines);
        box.Above(p.line);
        p.keptTotal = box.Total(precise);
        p.kept = true;
    }
    return p.keptTotal;
}

void KResultPreview::TurnOn(bool turnOn) {
    if (!changeWatch) {
        above.preview = this;
        // A change that starts before the line's start changes what lies above it.
        changeWatch = QObject::connect(editor.document(), &QTextDocument::contentsChange, &editor,
                                       [this](int position, int, int) {
                                           if (position < blockStart) kept = false;
                                       });
    }
    on = turnOn;
    kept = false;
    editor.SetPreviewSource(on ? std::function<KPadEditor::KPreview()>([this] { return Compute(); })
                               : nullptr);
}

KPadEditor::KPreview KResultPreview::Compute() {
    int start = 0, end = 0;
    lines.GetSelection(start, end);
    const int caretLine = lines.LineFromChar(end);
    if (caretLine < 0 || lines.GetLineKind(caretLine) != KLineKind::Input) return {};
    // The line's blocks (a very long line is shown over several): the first, where a change
    // must start to leave the lines above alone, and the last, which the preview follows.
    QTextCursor caret = editor.textCursor();
    caret.setPosition(caret.selectionEnd());
    const KLineBlocks blocks = LineBlocksOf(caret.block());
    if (caretLine != line || blocks.first.position() != blockStart) kept = false;
    line = caretLine;
    blockStart = blocks.first.position();
    // A character takes at least one byte: a line of more characters than the limit is not read.
    QString shownLine;
    if (!LineTextUpTo(blocks, static_cast<qsizetype>(kWindowExplainLimit), shownLine)) return {};
    std::string text;
    AppendUtf8(shownLine, text);
    if (IsBlankLine(text)) return {};
    std::string result;
    KHint hint;
    if (!PreviewLine(interpreter, text, &above, result, editor.HintsShown() ? &hint : nullptr))
        return {};

    // One line of text: a string result's line breaks end what is shown.
    const size_t lineBreak = result.find_first_of("\r\n");
    bool cut = lineBreak != std::string::npos;
    if (cut) result.resize(lineBreak);
    QString shown = QString::fromUtf8(result.data(), static_cast<qsizetype>(result.size()));
    if (shown.size() > kMaxPreviewChars) {
        shown.truncate(kMaxPreviewChars);
        cut = true;
    }
    if (cut) shown += QChar(0x2026);
    // Precise numbers say so, as the explanation and the reference do.
    if (interpreter.preciseNumbers) shown += QStringLiteral("  (precise)");
    // The hint Enter would put beside the result, with its sign.
    if (hint.kind != KHint::None)
        shown += QStringLiteral("  ") + KPadEditor::HintSign(editor.font()) + QStringLiteral(" ") +
                 QString::fromStdString(hint.text);
    return {blocks.last, QStringLiteral("= ") + shown};
}
