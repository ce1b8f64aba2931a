/*
 * Turns keys, wheel notches and menu entries into commands or zoom steps, and leaves what the pad
 * does not claim to QPlainTextEdit. Commands meet in RunCommand, which changes the editor, asks
 * assist, or emits a signal for evaluating and for copying a result. Zoom sets the font and, once
 * RestoreZoom has supplied a store, keeps the size there. Lines go to the highlighter just before
 * they are painted, with formats taken from the editor's palette.
 */
#include "pad/qt/KPadEditor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QTextBlock>
#include <QWheelEvent>
#include <algorithm>

#include "config/KConfig.h"

namespace {

const char kFontSizeKey[] = "View/FontSize";
constexpr int kWheelStep = 120;  // one notch of a mouse wheel

// The desktop's fixed-width font at the size of the desktop's own font, so that columns of
// numbers line up and the pad reads like the rest of the desktop.
QFont DesktopFixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const int size = QApplication::font().pointSize();
    // A font sized in pixels reports -1 here; the fixed font then keeps its own size.
    if (size > 0) font.setPointSize(size);
    return font;
}

struct KMenuEntry {
    KPadCommand command;
    const char* text;
    const char* keys;  // shown beside the entry
};

// The pad's own entries of the context menu, below the editor's.
constexpr KMenuEntry kMenuEntries[] = {
    {KPadCommand::CopyResult, "Copy Last &Result", "Ctrl+R"},
    {KPadCommand::LineBreak, "Line &Break Without Evaluating", "Ctrl+Return"},
    {KPadCommand::ZoomIn, "Zoom &In", "Ctrl++"},
    {KPadCommand::ZoomOut, "Zoom &Out", "Ctrl+-"},
    {KPadCommand::ZoomReset, "Reset &Zoom", "Ctrl+0"},
    {KPadCommand::Explain, "&Explain This Line", "F2"},
    {KPadCommand::Complete, "Complete &Name", "Ctrl+Space"},
    {KPadCommand::Reference, "Language Re&ference", "F1"},
};

}  // namespace

KPadEditor::KPadEditor(QWidget* parent, const KInterpreter& interpreter)
    : QPlainTextEdit(parent),
      highlighter(document(), interpreter, palette()),
      assist(*this, interpreter) {
    const QFont font = DesktopFixedFont();
    // The size a zoom reset returns to, held within the zoom limits. A font sized in pixels has no
    // point size, so 10 is used.
    desktopSize =
        std::clamp(font.pointSize() > 0 ? font.pointSize() : 10, kMinFontSize, kMaxFontSize);
    setFont(font);
}

void KPadEditor::StyleAfter(const std::function<void()>& change) {
    highlighter.Pause();
    change();
    highlighter.Resume();
    // This only schedules a paint; paintEvent then hands the lines in view to the highlighter,
    // after Resume.
    viewport()->update();
}

void KPadEditor::RestoreZoom(KConfig& store) {
    // Set before the call of Zoom below, so that one and later ones store their size too. A stored
    // 0 counts as no size, and the font stays as it is.
    config = &store;
    const int stored = store.GetInt(kFontSizeKey, 0, KConfig::kAnyLayer);
    if (stored != 0) Zoom(stored);
}

int KPadEditor::FontSize() const {
    return font().pointSize();
}

void KPadEditor::Zoom(int points) {
    points = std::clamp(points, kMinFontSize, kMaxFontSize);
    QFont zoomed = font();
    zoomed.setPointSize(points);
    setFont(zoomed);
    if (!config) return;
    // Written to and removed from the user's layer only. At the desktop's size the key goes,
    // unless a machine-wide layer would then speak for the user.
    if (points == desktopSize) config->Remove(kFontSizeKey, KConfig::kUserLayer);
    // With a desktop size of 10 and a machine-wide 14, a reset removes the user's key, still finds
    // the 14, and so writes 10 for the user.
    if (points != desktopSize || config->Lookup(kFontSizeKey, KConfig::kAnyLayer, false))
        config->SetInt(kFontSizeKey, points, KConfig::kUserLayer);
}

void KPadEditor::RunCommand(KPadCommand command) {
    switch (command) {
        case KPadCommand::Evaluate:
            emit EvaluateRequested();
            break;
        case KPadCommand::LineBreak:
            insertPlainText(QStringLiteral("\n"));
            break;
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
            assist.Explain(false);
            return;  // the popup is beside the caret's line: nothing to scroll to
        case KPadCommand::ExplainProgram:
            assist.Explain(true);
            return;
        case KPadCommand::Complete:
            assist.Complete();
            return;
        case KPadCommand::Reference:
            assist.ShowReference();
            return;
    }
    ensureCursorVisible();
}

void KPadEditor::AddMenuAction(QAction* action) {
    // Owned by the editor, the action outlives the menus it is shown in, which contextMenuEvent
    // deletes.
    action->setParent(this);
    menuActions.push_back(action);
}

void KPadEditor::LanguageChanged() {
    highlighter.Rescan();
    assist.LanguageChanged();
}

void KPadEditor::keyPressEvent(QKeyEvent* event) {
    // The order matters: assist may take the key first, then the pad's commands. Only a key that
    // neither takes reaches the text box, and only then does AfterKey run.
    if (assist.KeyPress(*event)) {
        event->accept();
        return;
    }
    if (const auto command = PadCommandFor(*event)) {
        RunCommand(*command);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    assist.AfterKey(*event);
}

void KPadEditor::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    // A delta of 240 makes 2 steps, two points larger; -120 makes one point smaller. Zoom clamps
    // the result.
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

void KPadEditor::paintEvent(QPaintEvent* event) {
    StyleShownLines();
    QPlainTextEdit::paintEvent(event);
}

void KPadEditor::StyleShownLines() {
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (blockBoundingGeometry(block).translated(offset).top() > bottom) break;
        highlighter.Show(block);
    }
}

void KPadEditor::RefreshStyles() {
    // Repeated calls cost little: the highlighter styles the document again only when the palette
    // gives other formats.
    highlighter.SetPalette(palette());
}

void KPadEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->addSeparator();
    for (const KMenuEntry& entry : kMenuEntries) {
        QAction* action = menu->addAction(tr(entry.text));
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.keys)));
        const KPadCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    if (!menuActions.empty()) menu->addSeparator();
    for (QAction* action : menuActions)
        menu->addAction(action);
    // Blocks until the menu closes, so the chosen command has run before the menu and its own
    // entries are deleted.
    menu->exec(event->globalPos());
    delete menu;
}
