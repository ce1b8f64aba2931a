#include "pad/qt/KQtTextBox.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KUtf8Text.h"

namespace {

constexpr int kLineBreakBytes = 2;  // CR LF in the pad's text, one separator in the editor's

// Delivers the resize events that widget and its children hold back while hidden, as showing
// them would.
void SendHeldResizes(QWidget& widget) {
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent event(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &event);
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    const QObjectList children = widget.children();
    for (QObject* child : children) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (inner && !inner->isWindow()) SendHeldResizes(*inner);
    }
}

}  // namespace

KQtTextBox::KQtTextBox(QPlainTextEdit& editor, std::function<void(const QTextBlock&)> restyle)
    : editor(editor), restyle(std::move(restyle)), lineStarts{0} {
    changeWatch = QObject::connect(
        &Document(), &QTextDocument::contentsChange, &editor,
        [this](int position, int /*removed*/, int added) { OnContentsChange(position, added); });
}

KQtTextBox::~KQtTextBox() {
    QObject::disconnect(changeWatch);
}

QTextDocument& KQtTextBox::Document() const {
    return *editor.document();
}

void KQtTextBox::OnContentsChange(int position, int added) {
    // Lines before the one holding the change keep their bytes, so their starts stay right,
    // and so does the start of that line itself.
    const int line = std::max(Document().findBlock(position).blockNumber(), 0);
    if (static_cast<int>(lineStarts.size()) > line + 1) lineStarts.resize(line + 1);
    if (SettleMarks(Document(), position, added)) {
        Restyle(Document().findBlock(position));
        Restyle(Document().findBlock(position + added));
    }
    // The lines after the one where the new text ends are as they were. Qt may count the
    // document's final separator in the change; its block then is not found, and no line
    // counts as untouched.
    const QTextBlock endBlock = Document().findBlock(position + added);
    const int tail = endBlock.isValid() ? Document().blockCount() - 1 - endBlock.blockNumber() : 0;
    edited.first = std::min(edited.first, line);
    edited.tail = std::min(edited.tail, std::max(tail, 0));
}

KEditedLines KQtTextBox::TakeEditedLines() {
    const KEditedLines taken = edited;
    edited = {INT_MAX, INT_MAX};
    return taken;
}

int KQtTextBox::LineStart(int line) {
    while (static_cast<int>(lineStarts.size()) <= line) {
        const int last = static_cast<int>(lineStarts.size()) - 1;
        const QTextBlock block = Document().findBlockByNumber(last);
        lineStarts.push_back(lineStarts.back() + Utf8Length(block.text()) + kLineBreakBytes);
    }
    return lineStarts[line];
}

void KQtTextBox::CacheThrough(int bytes) {
    const int lines = Document().blockCount();
    int cached = static_cast<int>(lineStarts.size());
    if (lineStarts.back() > bytes || cached >= lines) return;
    QTextBlock block = Document().findBlockByNumber(cached - 1);
    while (cached < lines && lineStarts.back() <= bytes) {
        lineStarts.push_back(lineStarts.back() + Utf8Length(block.text()) + kLineBreakBytes);
        block = block.next();
        ++cached;
    }
}

int KQtTextBox::ByteFromPosition(int pos) {
    const QTextBlock block = Document().findBlock(std::max(pos, 0));
    const QString text = block.text();
    const int column = std::clamp(pos - block.position(), 0, static_cast<int>(text.size()));
    return LineStart(block.blockNumber()) + Utf8Length(QStringView(text).left(column));
}

int KQtTextBox::PositionFromByte(int bytes) {
    // An offset past the text falls beyond its last line, whose column clamps to its end: so
    // the cache is filled only as far as the offset, not always to the end.
    bytes = std::max(bytes, 0);
    CacheThrough(bytes);
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), bytes);
    const int line = static_cast<int>(after - lineStarts.begin()) - 1;
    const QTextBlock block = Document().findBlockByNumber(line);
    return block.position() + Utf8Column(block.text(), bytes - lineStarts[line]);
}

int KQtTextBox::ByteLength() {
    const QTextBlock last = Document().lastBlock();
    return LineStart(last.blockNumber()) + Utf8Length(last.text());
}

void KQtTextBox::GetSelection(int& start, int& end) {
    const QTextCursor cursor = editor.textCursor();
    start = ByteFromPosition(cursor.selectionStart());
    end = ByteFromPosition(cursor.selectionEnd());
}

int KQtTextBox::LineFromChar(int pos) {
    if (pos < 0) return -1;
    CacheThrough(pos);
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos);
    return static_cast<int>(after - lineStarts.begin()) - 1;
}

int KQtTextBox::GetLine(int i, char* buffer, int max) {
    const QTextBlock block = Document().findBlockByNumber(i);
    if (!block.isValid() || max <= 0) return 0;
    std::string bytes;
    AppendUtf8(block.text(), bytes);
    const int n = std::min(static_cast<int>(bytes.size()), max);
    std::memcpy(buffer, bytes.data(), static_cast<size_t>(n));
    return n;
}

void KQtTextBox::ReplaceSelection(const char* text) {
    QTextCursor cursor = editor.textCursor();
    cursor.insertText(QtTextFromPad(text));
    editor.setTextCursor(cursor);
}

void KQtTextBox::SetText(const char* text) {
    const QString shown = QtTextFromPad(text);
    if (editor.isVisible()) {
        editor.setPlainText(shown);
    } else {
        // A hidden editor holds its resize events back until it is shown, and the first one
        // lays out every line again. So the window is laid out at its present size first, with
        // room for the scroll bar that a long text brings, and the text arrives into that.
        const Qt::ScrollBarPolicy policy = editor.verticalScrollBarPolicy();
        if (policy == Qt::ScrollBarAsNeeded)
            editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        SendHeldResizes(*editor.window());
        editor.setPlainText(shown);
        editor.setVerticalScrollBarPolicy(policy);
    }
    lineStarts.assign(1, 0);
}

int KQtTextBox::LineCount() {
    return Document().blockCount();
}

void KQtTextBox::SetSelection(int start, int end) {
    QTextCursor cursor(&Document());
    const int caret = PositionFromByte(end);
    cursor.setPosition(start < 0 ? caret : PositionFromByte(start));
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

void KQtTextBox::ScrollCaret() {
    editor.ensureCursorVisible();
}

KLineKind KQtTextBox::GetLineKind(int i) {
    return LineKindOf(Document().findBlockByNumber(i));
}

std::vector<int> KQtTextBox::LinesOfKind(KLineKind kind) {
    std::vector<int> lines;
    int i = 0;
    for (QTextBlock block = Document().begin(); block.isValid(); block = block.next(), ++i)
        if (LineKindOf(block) == kind) lines.push_back(i);
    return lines;
}

void KQtTextBox::SetLineKind(int i, KLineKind kind) {
    const QTextBlock block = Document().findBlockByNumber(i);
    if (!block.isValid()) return;
    const KLineKind before = LineKindOf(block);
    MarkBlock(block, kind);
    // Inside a step the change signal at its end restyles the line.
    if (inStep) {
        Document().appendUndoItem(new KLineMarkUndo(Document(), i, before, kind));
    } else {
        Restyle(block);
    }
}

void KQtTextBox::Restyle(const QTextBlock& block) {
    if (restyle && block.isValid()) restyle(block);
}

void KQtTextBox::RunAsOneStep(const std::function<void()>& edit) {
    // The step begins where the caret stands, so undoing it puts the caret back there.
    QTextCursor group = editor.textCursor();
    group.beginEditBlock();
    inStep = true;
    edit();
    inStep = false;
    group.endEditBlock();
}
