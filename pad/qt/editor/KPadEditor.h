// KPadEditor: the pad's text editor, a plain-text editor with the pad's keys, styles and zoom.
//
// Keys go through one table (KPadKeys.h); the commands that need the pad (evaluating, a note's
// line break, recalculating, copying the last result) are signalled to the window, the help with
// the language (F1, F2, completion) goes to the KEditorHelp registered with the editor, the others
// run here. The lines are styled by a KPadHighlighter that follows the editor's palette, each line
// as it is first shown (or edited). The text is shown in the desktop's fixed-width font at the
// desktop's size, zoomed by Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel; every zoom is signalled,
// for the window to keep.
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <functional>
#include <vector>

#include "pad/qt/editor/KEditorHelp.h"
#include "pad/qt/editor/KPadHighlighter.h"
#include "pad/qt/editor/KPadKeys.h"

class KInterpreter;
class QAction;
class QMenu;

class KPadEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kMinFontSize = 6, kMaxFontSize = 72;  // points

    // interpreter's function table styles names and its names are offered; it must outlive the
    // editor.
    KPadEditor(QWidget* parent, const KInterpreter& interpreter);

    // Shows the text at points, brought into kMinFontSize to kMaxFontSize, without signalling
    // it (a size kept from an earlier run).
    void SetFontSize(int points);
    // The desktop's size, at which the zoom starts and to which Ctrl+0 goes back.
    int DesktopFontSize() const { return desktopSize; }
    // help (null: none) gets the keys first and the commands of help with the language; it
    // must unregister itself before it goes.
    void SetHelp(KEditorHelp* help) { this->help = help; }
    // Runs change with the styling paused; the lines then get styles as they are shown. For a
    // change of the whole text, such as restoring it, which would otherwise style every line.
    void StyleAfter(const std::function<void()>& change);
    // Carries out command as its key would.
    void RunCommand(KPadCommand command);
    // Runs change (which may move the caret to another line), then scrolls so that the
    // caret's line shows as far down the view as the caret's line did before, when that was
    // in view; otherwise, or where the text ends too soon for it, only far enough to show it.
    void KeepCaretRow(const std::function<void()>& change);
    // Adds action to the context menu, below the editor's own entries; the editor owns it.
    void AddMenuAction(QAction* action);
    // Called with the context menu's File submenu each time the menu is made, to add to it.
    void ExtendFileMenu(std::function<void(QMenu*)> extend) { fileMenu = std::move(extend); }
    // The context menu for a click at pos: the editor's standard entries (undo, clipboard),
    // an entry for every other command of the key table with its key beside it, and the added
    // actions. The caller owns it.
    QMenu* MakeContextMenu(QPoint pos);
    // The interpreter's precedence changed: the lines are styled again, popups close, the
    // reference follows.
    void LanguageChanged();

    // The result preview: a faint text after the caret's line, drawn over the text and never
    // part of it. source gives it for the caret's line as it is now (an empty text: none, and
    // the block is the last of the line); the editor asks again, when it next paints, after the
    // text or the caret moved, or after PreviewChanged. A null source shows none.
    struct KPreview {
        QTextBlock block;
        QString text;
    };
    void SetPreviewSource(std::function<KPreview()> source);
    // What the source gives may have changed without an edit (the variables did).
    void PreviewChanged();

    // The hints of result lines (KQtLineMark.h): a quiet sign drawn after each line that has
    // one, never part of the text; hovering the line shows the hint. On unless turned off.
    void ShowHints(bool on);
    bool HintsShown() const { return hintsShown; }
    // The sign drawn after a line with a hint in font: a circled i, or "(i)" where the font has
    // none.
    static QString HintSign(const QFont& font);
    // Where the hint signs stand in the viewport as last painted, with their hints.
    struct KHintSign {
        QRectF line;  // the result line up to and with the sign, which hovering shows the hint of
        QString hint;
    };
    const std::vector<KHintSign>& HintSigns() const { return hintSigns; }
    // The preview shown now, brought up to date first (empty: none).
    QString PreviewText();

    int FontSize() const;  // in points
    const KPadHighlighter& Highlighter() const { return highlighter; }
    KPadHighlighter& Highlighter() { return highlighter; }

signals:
    void Painted();               // after each paint of the text
    void EvaluateRequested();     // Enter
    void LineBreakRequested();    // Ctrl+Enter (without a receiver the editor breaks the line)
    void RecalculateRequested();  // F5
    void CopyResultRequested();   // Ctrl+R
    // Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+Shift+S: the window and the process act on them.
    void FileCommandRequested(KPadCommand command);
    void FontSizeChanged(int points);  // the user zoomed
    // A paste or a drop put in the text between the positions from and to; sent before the
    // edit ends (a drop that moves text also takes it away elsewhere in the same edit).
    void Inserted(int from, int to);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A caret's line that was in view stays in view when the text's room changes (a scroll
    // bar that comes or goes, a resized window).
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;  // styles the lines it shows first
    bool viewportEvent(QEvent* event) override;    // a hint on hover
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;  // a paste or a drop

private:
    // Shows the text at points (clamped) and signals it.
    void Zoom(int points);
    // Backspace, Delete, Left or Right at the edge of a piece of a long line (KQtLineMark.h),
    // where the block break is no character: done as if the break were not there (Backspace
    // deletes the character before it, Right moves past the character after it). False for any
    // other key or place, which the editor handles as usual.
    bool CrossPieceEdge(QKeyEvent& event);
    void RefreshStyles();  // the highlighter follows the palette
    void StyleShownLines();
    // Whether the caret's line lies wholly within a viewport of height.
    bool CaretInView(int height) const;
    void RefreshPreview();  // asks the source when something changed
    void PaintPreview();
    void PaintHints();

    KPadHighlighter highlighter;
    KEditorHelp* help = nullptr;
    int desktopSize;
    std::vector<QAction*> menuActions;
    std::function<void(QMenu*)> fileMenu;
    std::function<KPreview()> previewSource;
    KPreview preview;
    bool previewStale = false;
    bool hintsShown = true;
    std::vector<KHintSign> hintSigns;
};
