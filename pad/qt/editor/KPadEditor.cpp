/*
 * Turns keys, menu choices and wheel turns into commands, and draws two overlays on top of the
 * text. A key is offered first to the help, then to the key table, then to the piece-edge
 * handling, and last to QPlainTextEdit; the pad's own menu entries end in the same RunCommand as
 * the keys. A paint styles the shown lines, lets the base class draw them, then adds the preview
 * and the hint signs, whose rectangles the tool tips look up later. Edits and caret moves just
 * mark the preview stale, so its source is asked at the next paint or PreviewText call.
 */
#include "pad/qt/editor/KPadEditor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "pad/qt/KQtLineMark.h"
#include "pad/qt/editor/KPadStyles.h"

namespace {

constexpr int kWheelStep = 120;  // one notch of a mouse wheel

// The desktop's fixed-width font at the size of the desktop's own font, so that columns of
// numbers line up and the pad reads like the rest of the desktop.
QFont DesktopFixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const int size = QApplication::font().pointSize();
    // pointSize() is -1 for a font whose size was set in pixels; the fixed font then keeps the
    // size it came with.
    if (size > 0) font.setPointSize(size);
    return font;
}

// text is the untranslated literal: it goes through tr() when the menu is made, and its & marks
// the entry's letter.
struct KMenuEntry {
    KPadCommand command;
    const char* text;
};

// The pad's own entries of the context menu, below the editor's (which has Undo and Redo);
// each shows the first key of its command in the key table beside it. Every command with a
// key has an entry somewhere in the menu. Every entry of the menu has a letter of its own:
// the editor's take U, R, T, C, P, D and A, the choices added below S, M and W.
constexpr KMenuEntry kMenuEntries[] = {
    {KPadCommand::Evaluate, "E&valuate Line"},
    {KPadCommand::CopyResult, "Cop&y Last Result"},
    {KPadCommand::LineBreak, "Line &Break Without Evaluating"},
    {KPadCommand::Recalculate, "Reca&lculate"},
    {KPadCommand::ZoomIn, "Zoom &In"},
    {KPadCommand::ZoomOut, "Zoom &Out"},
    {KPadCommand::ZoomReset, "Reset &Zoom"},
    {KPadCommand::Explain, "&Explain This Line"},
    {KPadCommand::ExplainProgram, "E&xplain With Op Codes"},
    {KPadCommand::Complete, "Complete &Name"},
    {KPadCommand::Reference, "Lan&guage Reference"},
};

// The entries of the menu's File submenu, before the pads opened lately.
constexpr KMenuEntry kFileEntries[] = {
    {KPadCommand::NewPad, "&New Pad"},
    {KPadCommand::OpenPad, "&Open Pads\u2026"},
    {KPadCommand::SavePad, "&Save"},
    {KPadCommand::SavePadAs, "Save &As\u2026"},
};

// MakeContextMenu finds the entry by objectName, which unlike its text does not change with the
// language.
struct KStandardEntry {
    const char* objectName;  // as Qt names the editor's own entry
    const char* text;
};

// The editor's own entries that come without a letter, and the text that gives them one.
constexpr KStandardEntry kStandardEntries[] = {
    {"edit-delete", "&Delete"},
    {"select-all", "Select &All"},
};

}  // namespace

KPadEditor::KPadEditor(QWidget* parent, const KInterpreter& interpreter)
    : QPlainTextEdit(parent), highlighter(document(), interpreter, palette()) {
    const QFont font = DesktopFixedFont();
    // A font sized in pixels reports -1 and counts as 10 points here; a desktop size of 4 becomes
    // 6, so that the zoom reset has a target within the limits.
    desktopSize =
        std::clamp(font.pointSize() > 0 ? font.pointSize() : 10, kMinFontSize, kMaxFontSize);
    setFont(font);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &KPadEditor::PreviewChanged);
    // Needed beside the caret signal: Delete changes the text after the caret without moving it.
    connect(document(), &QTextDocument::contentsChange, this, &KPadEditor::PreviewChanged);
}

// Marked stale even for a null source: the next refresh then settles on an empty preview. The old
// source's text is dropped at once.
void KPadEditor::SetPreviewSource(std::function<KPreview()> source) {
    previewSource = std::move(source);
    preview = {};
    previewStale = true;
    viewport()->update();
}

void KPadEditor::PreviewChanged() {
    // Runs on every edit and caret move, so without a source and with nothing drawn it spares the
    // repaint.
    if (!previewSource && preview.text.isEmpty()) return;
    previewStale = true;
    viewport()->update();  // the old preview goes, wherever it was
}

void KPadEditor::RefreshPreview() {
    if (!previewStale) return;
    // Cleared before the source is called, so that a PreviewChanged arriving during the call marks
    // the preview stale again instead of being lost. Several changes between two paints cost one
    // call.
    previewStale = false;
    preview = previewSource ? previewSource() : KPreview{};
}

QString KPadEditor::PreviewText() {
    RefreshPreview();
    return preview.text;
}

void KPadEditor::PaintPreview() {
    RefreshPreview();
    // A default KPreview has an invalid block, which has no layout to measure, so validity is
    // tested before the layout is used.
    if (preview.text.isEmpty() || !preview.block.isValid() || !preview.block.isVisible()) return;
    const QTextLayout* layout = preview.block.layout();
    if (!layout || layout->lineCount() == 0) return;
    const QRectF box = blockBoundingGeometry(preview.block).translated(contentOffset());
    if (box.bottom() < 0 || box.top() > viewport()->height()) return;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const QFontMetricsF metrics(font());
    // drawText takes the baseline, hence the ascent on top of the line's y. With the box at 0, the
    // line at x 4, text 80 wide and two spaces of 8 each, the preview starts at 4 + 80 + 16 = 100.
    const QPointF at(box.left() + last.x() + last.naturalTextWidth() +
                         metrics.horizontalAdvance(QStringLiteral("  ")),
                     box.top() + last.y() + last.ascent());
    QPainter painter(viewport());
    painter.setFont(font());
    // As quiet as a comment, which still reads well on the base.
    painter.setPen(
        PadFormats(palette())[static_cast<int>(KPadStyle::Comment)].foreground().color());
    painter.drawText(at, preview.text);
}

// The repaint asked for at the end is what gives the visible lines their styles, through
// StyleShownLines; it has to come after Resume.
void KPadEditor::StyleAfter(const std::function<void()>& change) {
    highlighter.Pause();
    change();
    highlighter.Resume();
    viewport()->update();
}

void KPadEditor::SetFontSize(int points) {
    QFont zoomed = font();
    zoomed.setPointSize(std::clamp(points, kMinFontSize, kMaxFontSize));
    setFont(zoomed);
}

int KPadEditor::FontSize() const {
    return font().pointSize();
}

void KPadEditor::Zoom(int points) {
    // Asked before the font changes, while the caret's rectangle still belongs to the old layout.
    // A caret the user had scrolled away from is not brought back.
    const bool inView = CaretInView(viewport()->height());
    SetFontSize(points);
    // The text is laid out in the new size only on the way back to the event loop.
    if (inView) QTimer::singleShot(0, this, [this] { ensureCursorVisible(); });
    // Signals the size in force, not the one asked for: zooming in at 72 asks for 73 and signals
    // 72.
    emit FontSizeChanged(FontSize());
}

// Cases that break scroll the caret into view at the end; those that return leave the view where
// it is.
void KPadEditor::RunCommand(KPadCommand command) {
    switch (command) {
        case KPadCommand::Evaluate:
            emit EvaluateRequested();
            break;
        case KPadCommand::LineBreak:
            // The signal has no return value to tell whether anyone acted on it, so the connection
            // itself decides who breaks the line.
            if (isSignalConnected(QMetaMethod::fromSignal(&KPadEditor::LineBreakRequested))) {
                emit LineBreakRequested();
            } else {
                insertPlainText(QStringLiteral("\n"));
            }
            break;
        case KPadCommand::Recalculate:
            emit RecalculateRequested();
            break;
        // Does nothing itself, but as a command of the table it makes keyPressEvent accept the
        // key, which therefore does not reach QPlainTextEdit.
        case KPadCommand::Swallow:
            break;
        case KPadCommand::CopyResult:
            emit CopyResultRequested();
            break;
        case KPadCommand::ZoomIn:
            Zoom(FontSize() + 1);
            break;
        case KPadCommand::ZoomOut:
            Zoom(FontSize() - 1);
            break;
        case KPadCommand::ZoomReset:
            Zoom(desktopSize);
            break;
        case KPadCommand::Undo:
            undo();
            break;
        case KPadCommand::Redo:
            redo();
            break;
        case KPadCommand::Explain:
            if (help) help->Explain(false);
            return;  // the popup is beside the caret's line: nothing to scroll to
        case KPadCommand::ExplainProgram:
            if (help) help->Explain(true);
            return;
        case KPadCommand::Complete:
            if (help) help->Complete();
            return;
        case KPadCommand::Reference:
            if (help) help->ShowReference();
            return;
        case KPadCommand::NewPad:
        case KPadCommand::OpenPad:
        case KPadCommand::SavePad:
        case KPadCommand::SavePadAs:
            emit FileCommandRequested(command);
            return;
    }
    ensureCursorVisible();
}

void KPadEditor::KeepCaretRow(const std::function<void()>& change) {
    const bool inView = CaretInView(viewport()->height());
    // Without wrapping, a block is a line of the view, and the scroll bar counts them.
    const int row = textCursor().blockNumber() - verticalScrollBar()->value();
    change();
    // With the caret in block 120 and the bar at 100 the row is 20; if change moves the caret to
    // block 50, the bar goes to 30. The bar clamps values outside its range, for example block 5
    // giving -15 becomes 0, and ensureCursorVisible then covers what the clamping left out of
    // view.
    if (inView) verticalScrollBar()->setValue(textCursor().blockNumber() - row);
    ensureCursorVisible();
}

void KPadEditor::AddMenuAction(QAction* action) {
    // Ownership goes to the editor because the context menu is deleted after each use, while the
    // action is shown again in the next one.
    action->setParent(this);
    menuActions.push_back(action);
}

void KPadEditor::LanguageChanged() {
    highlighter.Rescan();
    if (help) help->LanguageChanged();
}

// AfterKey follows keys that CrossPieceEdge or the base class got; a key used up by the help or
// run as a command returns before it.
void KPadEditor::keyPressEvent(QKeyEvent* event) {
    if (help && help->KeyPress(*event)) {
        event->accept();
        return;
    }
    if (const auto command = PadCommandFor(*event)) {
        RunCommand(*command);
        event->accept();
        return;
    }
    if (!CrossPieceEdge(*event)) QPlainTextEdit::keyPressEvent(event);
    if (help) help->AfterKey(*event);
}

bool KPadEditor::CrossPieceEdge(QKeyEvent& event) {
    // Shift, Ctrl and Alt combinations, such as selecting or moving by words, stay with the base
    // class; the keypad flag alone does not count as a modifier.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) return false;
    const QTextBlock block = cursor.block();
    // The two edges of a break: the caret at the start of a piece that continues the one before,
    // or at the end of a piece that the next block continues.
    const bool atStart = cursor.positionInBlock() == 0 && ContinuesLine(block);
    const bool atEnd = cursor.atBlockEnd() && block.next().isValid() && ContinuesLine(block.next());
    switch (event.key()) {
        case Qt::Key_Backspace:
            if (!atStart) return false;
            // With the pieces "abc" and "def" and the caret before d, the first step crosses the
            // break to stand after c, and the deletion then takes c. The break itself stays.
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            break;
        case Qt::Key_Delete:
            if (!atEnd) return false;
            // The mirror case: from after c the caret crosses to before d, and d is deleted.
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
            break;
        case Qt::Key_Left:
            if (!atStart) return false;
            // Two steps, one over the break and one over the character before it; a single step
            // would seem not to move within the line.
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, 2);
            break;
        case Qt::Key_Right:
            if (!atEnd) return false;
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
            break;
        default:
            return false;
    }
    // textCursor() gave a copy, so the editor's own caret moves only when the copy is set back.
    setTextCursor(cursor);
    event.accept();
    return true;
}

void KPadEditor::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    // One point a notch: an angle of 240 zooms in by two points, -120 out by one.
    const int steps = event->angleDelta().y() / kWheelStep;
    if (steps != 0) Zoom(FontSize() + steps);
    event->accept();
}

void KPadEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        RefreshStyles();
}

void KPadEditor::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    RefreshStyles();  // a style sheet takes effect only once the editor is polished
}

// The height is a parameter so that resizeEvent can ask about the size before the change. QRect's
// bottom is its last row inside, so in a height of 400 a caret ending at 399 is in view and one
// ending at 400 is not.
bool KPadEditor::CaretInView(int height) const {
    const QRect caret = cursorRect();
    return caret.top() >= 0 && caret.bottom() < height;
}

void KPadEditor::resizeEvent(QResizeEvent* event) {
    // The event is the viewport's: its old size is the room the caret was seen in.
    const bool inView = CaretInView(event->oldSize().height());
    QPlainTextEdit::resizeEvent(event);
    // A caret ending at 250 was in view at height 300 and is hidden at 200, so it is scrolled to;
    // one already out of view is left there.
    if (inView) ensureCursorVisible();
}

void KPadEditor::paintEvent(QPaintEvent* event) {
    // Styles must be set before the base class draws the text, and the overlays come after it so
    // that they lie on top. Painted goes out last, when HintSigns() matches what is on the screen.
    StyleShownLines();
    QPlainTextEdit::paintEvent(event);
    PaintPreview();
    PaintHints();
    emit Painted();
}

void KPadEditor::ShowHints(bool on) {
    hintsShown = on;
    viewport()->update();
}

QString KPadEditor::HintSign(const QFont& font) {
    constexpr char32_t kCircledI = 0x24d8;
    // The code point fits one UTF-16 unit, as the QChar needs; a sign above 0xFFFF would take a
    // surrogate pair.
    if (QFontMetricsF(font).inFontUcs4(kCircledI)) return QString(QChar(kCircledI));
    return QStringLiteral("(i)");
}

void KPadEditor::PaintHints() {
    // Emptied before the early return, so that tool tips stop too once hints are turned off.
    hintSigns.clear();
    if (!hintsShown) return;
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    const QFontMetricsF metrics(font());
    const QString sign = HintSign(font());
    QPainter painter(viewport());
    painter.setFont(font());
    // As quiet as a comment, which still reads well on the base (4.5:1 in every style).
    painter.setPen(
        PadFormats(palette())[static_cast<int>(KPadStyle::Comment)].foreground().color());
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        // Blocks run downwards, so the first one starting below the view ends the walk, and its
        // cost follows the view's height, not the text's length.
        if (box.top() > bottom) break;
        const QString hint = HintOf(block);
        const QTextLayout* layout = block.layout();
        if (hint.isEmpty() || !layout || layout->lineCount() == 0) continue;
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const qreal x = box.left() + last.x() + last.naturalTextWidth() +
                        metrics.horizontalAdvance(QStringLiteral(" "));
        painter.drawText(QPointF(x, box.top() + last.y() + last.ascent()), sign);
        // Kept in viewport coordinates, the same as the position of a tool tip event. It spans
        // from the block's left edge to the sign's right end, over the last line's height, so
        // hovering the text works as well as hovering the sign.
        hintSigns.push_back({QRectF(QPointF(box.left(), box.top() + last.y()),
                                    QPointF(x + metrics.horizontalAdvance(sign),
                                            box.top() + last.y() + last.height())),
                             hint});
    }
}

bool KPadEditor::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // This local help is the event and hides the member of the same name within the block.
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const KHintSign& s : hintSigns) {
            if (!s.line.contains(help->pos())) continue;
            // The rectangle makes Qt close the tip when the mouse leaves the line.
            QToolTip::showText(help->globalPos(), s.hint, viewport(), s.line.toAlignedRect());
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

void KPadEditor::StyleShownLines() {
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        // Tested before Show, so a block that starts below the view is not styled until it is
        // scrolled to.
        if (blockBoundingGeometry(block).translated(offset).top() > bottom) break;
        highlighter.Show(block);
    }
}

void KPadEditor::RefreshStyles() {
    highlighter.SetPalette(palette());
}

void KPadEditor::insertFromMimeData(const QMimeData* source) {
    // A paste replaces the selection, so the new text begins at its start, not at the caret. With
    // 5 to 12 selected and four characters pasted, the signal says 5 and 9.
    const int from = textCursor().selectionStart();
    QPlainTextEdit::insertFromMimeData(source);
    emit Inserted(from, textCursor().position());
}

void KPadEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu(event->pos());
    // exec returns when the menu has closed and the chosen action has run, so the menu can be
    // deleted right after.
    menu->exec(event->globalPos());
    delete menu;
}

QMenu* KPadEditor::MakeContextMenu(QPoint pos) {
    QMenu* menu = createStandardContextMenu(pos);
    for (QAction* action : menu->actions()) {
        for (const KStandardEntry& entry : kStandardEntries) {
            if (action->objectName() != QLatin1String(entry.objectName)) continue;
            // The key Qt writes after a tab stays.
            const qsizetype tab = action->text().indexOf(u'\t');
            // "Select All\tCtrl+A" has its tab at 10 and becomes "Select &All\tCtrl+A"; text
            // without a tab is replaced whole.
            action->setText(tr(entry.text) + (tab < 0 ? QString() : action->text().mid(tab)));
        }
    }
    menu->addSeparator();
    auto add = [this](QMenu* to, const KMenuEntry& entry) {
        QAction* action = to->addAction(tr(entry.text));
        action->setShortcut(PadShortcutFor(entry.command));
        // Copied for the lambda, which runs when the entry is chosen, after the reference
        // parameter has gone.
        const KPadCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    };
    QMenu* files = menu->addMenu(tr("&File"));
    for (const KMenuEntry& entry : kFileEntries)
        add(files, entry);
    // Called after the fixed entries, so additions land below them. The test matters because
    // calling an empty std::function throws.
    if (fileMenu) fileMenu(files);
    for (const KMenuEntry& entry : kMenuEntries)
        add(menu, entry);
    if (!menuActions.empty()) menu->addSeparator();
    // Adding an existing action does not hand it to the menu, so it outlives the menu's deletion.
    for (QAction* action : menuActions)
        menu->addAction(action);
    return menu;
}
