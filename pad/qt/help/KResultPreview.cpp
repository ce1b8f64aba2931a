#include "pad/qt/help/KResultPreview.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <string>

#include "pad/KTextBox.h"
#include "pad/ResultBlock.h"
#include "pad/help/Explain.h"
#include "pad/qt/KQtLineMark.h"

namespace {
constexpr int kMaxPreviewChars = 200;  // a longer result is cut, with an ellipsis
}  // namespace

KResultPreview::~KResultPreview() {
    if (on) editor.SetPreviewSource(nullptr);
}

void KResultPreview::TurnOn(bool turnOn) {
    on = turnOn;
    editor.SetPreviewSource(on ? std::function<KPadEditor::KPreview()>([this] { return Compute(); })
                               : nullptr);
}

KPadEditor::KPreview KResultPreview::Compute() {
    int start = 0, end = 0;
    lines.GetSelection(start, end);
    const int line = lines.LineFromChar(end);
    if (line < 0 || lines.GetLineKind(line) != KLineKind::Input) return {};
    const std::string text = ReadWholeLine(lines, line);
    if (IsBlankLine(text)) return {};
    KBoxBlock above(lines);
    above.line = line;
    std::string result;
    if (!PreviewLine(interpreter, text.c_str(), &above, result)) return {};

    QString shown = QString::fromUtf8(result.data(), static_cast<qsizetype>(result.size()));
    // One line of text: a string result's line breaks end what is shown.
    const qsizetype lineBreak = shown.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    bool cut = lineBreak >= 0;
    if (cut) shown.truncate(lineBreak);
    if (shown.size() > kMaxPreviewChars) {
        shown.truncate(kMaxPreviewChars);
        cut = true;
    }
    if (cut) shown += QChar(0x2026);
    // After the last block of the line (a very long line is shown over several).
    QTextCursor caret = editor.textCursor();
    caret.setPosition(caret.selectionEnd());
    QTextBlock block = caret.block();
    while (block.next().isValid() && ContinuesLine(block.next()))
        block = block.next();
    return {block, QStringLiteral("= ") + shown};
}
