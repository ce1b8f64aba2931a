#include "pad/qt/KQtLineMark.h"

#include <QTextDocument>

namespace {

class KLineMarkData : public QTextBlockUserData {
public:
    KLineMarkData(KLineKind kind, QString text) : kind(kind), text(std::move(text)) {}
    const KLineKind kind;
    const QString text;  // the line as it was marked
};

const KLineMarkData* MarkOf(const QTextBlock& block) {
    return block.isValid() ? dynamic_cast<const KLineMarkData*>(block.userData()) : nullptr;
}

void SetMark(QTextBlock block, KLineKind kind, const QString& text) {
    block.setUserData(kind == KLineKind::Input ? nullptr : new KLineMarkData(kind, text));
}

}  // namespace

KLineKind LineKindOf(const QTextBlock& block) {
    const KLineMarkData* mark = MarkOf(block);
    return mark && mark->text == block.text() ? mark->kind : KLineKind::Input;
}

void MarkBlock(QTextBlock block, KLineKind kind) {
    if (block.isValid()) SetMark(block, kind, block.text());
}

bool SettleMarks(QTextDocument& document, int position, int added) {
    const QTextBlock first = document.findBlock(position);
    const QTextBlock last = document.findBlock(position + added);
    const KLineMarkData* mark = MarkOf(first);
    if (!mark || first == last || mark->text == first.text() || MarkOf(last)) return false;
    if (mark->text != last.text()) return false;
    const KLineKind kind = mark->kind;
    SetMark(first, KLineKind::Input, QString());
    MarkBlock(last, kind);
    return true;
}

void KLineMarkUndo::undo() {
    MarkBlock(document.findBlockByNumber(blockNumber), before);
}

void KLineMarkUndo::redo() {
    MarkBlock(document.findBlockByNumber(blockNumber), after);
}
