/*
 * Keeps marks as user data on text blocks and piece numbers in block formats, two stores that work
 * independently. SetMark writes a mark, and LineKindOf ignores it once its saved text differs from
 * the block's. Piece numbers of neighbouring blocks are compared to find where a line begins and
 * ends.
 */
#include "pad/qt/KQtLineMark.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The block format property that holds a piece's number.
constexpr int kPieceProperty = QTextFormat::UserProperty + 1;

// The block owns this object: setUserData deletes the one it replaces, so a pointer from DataOf is
// dead once SetMark has removed the mark.
class KPadBlockData : public QTextBlockUserData {
public:
    KLineKind kind = KLineKind::Input;
    QString markedText;  // the line as it was marked
    QString hint;        // of a result line
};

const KPadBlockData* DataOf(const QTextBlock& block) {
    return block.isValid() ? dynamic_cast<const KPadBlockData*>(block.userData()) : nullptr;
}

// The block's data, made when it has none.
KPadBlockData& OwnData(QTextBlock& block) {
    auto* data = dynamic_cast<KPadBlockData*>(block.userData());
    if (!data) {
        data = new KPadBlockData;
        block.setUserData(data);
    }
    return *data;
}

void SetMark(QTextBlock block, KLineKind kind, const QString& text, const QString& hint = {}) {
    if (kind == KLineKind::Input) {
        block.setUserData(nullptr);
        return;
    }
    KPadBlockData& own = OwnData(block);
    own.kind = kind;
    own.markedText = text;
    own.hint = hint;
}

}  // namespace

KLineKind LineKindOf(const QTextBlock& block) {
    const KPadBlockData* data = DataOf(block);
    return data && data->kind != KLineKind::Input && data->markedText == block.text()
               ? data->kind
               : KLineKind::Input;
}

void MarkBlock(QTextBlock block, KLineKind kind) {
    if (block.isValid()) SetMark(block, kind, block.text());
}

void SetBlockHint(QTextBlock block, const QString& hint) {
    if (LineKindOf(block) != KLineKind::Result) return;
    OwnData(block).hint = hint;
}

QString HintOf(const QTextBlock& block) {
    return LineKindOf(block) == KLineKind::Result ? DataOf(block)->hint : QString();
}

bool SettleMarks(QTextDocument& document, int position, int added) {
    const QTextBlock first = document.findBlock(position);
    const QTextBlock last = document.findBlock(position + added);
    const KPadBlockData* mark = DataOf(first);
    const KPadBlockData* lastData = DataOf(last);
    if (!mark || mark->kind == KLineKind::Input || first == last ||
        mark->markedText == first.text() || (lastData && lastData->kind != KLineKind::Input))
        return false;
    // With a line break put in before a marked "= 5", first reads "" and last "= 5": the texts
    // match, so the mark moves to last.
    if (mark->markedText != last.text()) return false;
    // Copied out first: removing the mark from first deletes the object that mark points to.
    const KLineKind kind = mark->kind;
    const QString hint = mark->hint;
    SetMark(first, KLineKind::Input, QString());
    SetMark(last, kind, last.text(), hint);
    return true;
}

qint64 PieceNumber(const QTextBlock& block) {
    return block.isValid() ? block.blockFormat().property(kPieceProperty).toLongLong() : 0;
}

bool ContinuesLine(const QTextBlock& block) {
    const qint64 piece = PieceNumber(block);
    return piece != 0 && piece != PieceNumber(block.previous());
}

void SetContinuesLine(QTextBlock block, qint64 piece) {
    if (!block.isValid()) return;
    // setBlockFormat replaces the whole format, so it starts from the block's own to keep the
    // other properties.
    QTextBlockFormat format = block.blockFormat();
    format.setProperty(kPieceProperty, piece);
    QTextCursor(block).setBlockFormat(format);
}

void StartLinesAfterBreaks(QTextDocument& document, int from, int to) {
    const QTextBlock last = document.findBlock(to);
    QTextBlock block = document.findBlock(from);
    if (!block.isValid() || !last.isValid() || block == last) return;
    QTextCursor edit(&document);
    bool joined = false;
    // Steps on before looking, so the block holding from keeps its number. Breaking piece 7 leaves
    // two blocks numbered 7; the second is cleared to 0 and starts a line, which piece 8 then
    // continues. The walk only goes forward, so from must not lie after to.
    do {
        block = block.next();
        if (PieceNumber(block) == 0) continue;
        // Joined only at the first number found, so without one the undo history is left alone.
        if (!joined) {
            edit.joinPreviousEditBlock();
            joined = true;
        }
        QTextBlockFormat format = block.blockFormat();
        format.clearProperty(kPieceProperty);
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
    } while (block != last);
    if (joined) edit.endEditBlock();
}

KLineBlocks LineBlocksOf(const QTextBlock& block) {
    KLineBlocks line{block, block};
    // ContinuesLine is also true for the document's first block when that carries a number, so the
    // walk up needs its own test for a block before.
    while (line.first.previous().isValid() && ContinuesLine(line.first))
        line.first = line.first.previous();
    while (line.last.next().isValid() && ContinuesLine(line.last.next()))
        line.last = line.last.next();
    return line;
}

bool LineTextUpTo(const KLineBlocks& line, qsizetype most, QString& text) {
    qsizetype characters = 0;
    for (QTextBlock b = line.first; b.isValid(); b = b.next()) {
        characters += b.length() - 1;  // a block's length counts its separator
        if (characters > most) return false;
        if (b == line.last) break;
    }
    text.clear();
    for (QTextBlock b = line.first; b.isValid(); b = b.next()) {
        text += b.text();
        if (b == line.last) break;
    }
    return true;
}

void KLineMarkUndo::undo() {
    // A number with no block gives an invalid one, which MarkBlock skips. The step holds no hint,
    // so a mark put back has none.
    MarkBlock(document.findBlockByNumber(blockNumber), before);
}

void KLineMarkUndo::redo() {
    MarkBlock(document.findBlockByNumber(blockNumber), after);
}
