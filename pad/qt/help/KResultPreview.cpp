#include "pad/qt/help/KResultPreview.h"

#include <QTextCursor>
#include <string>

#include "pad/KTextBox.h"
#include "pad/ResultBlock.h"
#include "pad/help/Explain.h"
#include "pad/qt/KQtLineMark.h"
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
    const std::string text = ReadWholeLine(lines, caretLine);
    if (IsBlankLine(text)) return {};
    // The line's blocks (a very long line is shown over several): the first, where a change
    // must start to leave the lines above alone, and the last, which the preview follows.
    QTextCursor caret = editor.textCursor();
    caret.setPosition(caret.selectionEnd());
    QTextBlock first = caret.block();
    while (first.previous().isValid() && ContinuesLine(first))
        first = first.previous();
    QTextBlock last = caret.block();
    while (last.next().isValid() && ContinuesLine(last.next()))
        last = last.next();
    if (caretLine != line || first.position() != blockStart) kept = false;
    line = caretLine;
    blockStart = first.position();
    std::string result;
    if (!PreviewLine(interpreter, text.c_str(), &above, result)) return {};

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
    return {last, QStringLiteral("= ") + shown};
}
