/*
 * Runs the explanation and completion popups and the reference window for the editor, creating
 * each when it is first needed. KeyPress handles keys while a popup shows, and AfterKey may open
 * the list once a character is typed. The members word and offered describe the list as last
 * updated; changes of the text, the caret or the scroll position run UpdateCompletion, so they
 * still fit the line when AcceptCompletion uses them. Explain and Complete close the other's popup
 * first, and the event filter closes both when the focus or the window's place changes.
 */
#include "pad/qt/help/KPadAssist.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "pad/ResultBlock.h"
#include "pad/help/Explain.h"
#include "pad/help/ExplainPopup.h"
#include "pad/qt/KQtLineMark.h"
#include "pad/qt/KUtf8Text.h"
#include "pad/qt/WindowSystem.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/help/KCompletionPopup.h"
#include "pad/qt/help/KExplainPopup.h"
#include "pad/qt/help/KReferenceWindow.h"
#include "vm/KInterpreter.h"

namespace {

// The explanation's width in characters: the pad's width, within these bounds.
constexpr int kMinExplainColumns = 48, kMaxExplainColumns = 100;

// A modifier arrives as a key press of its own before the key it modifies. KeyPress passes it
// over, or the Shift of Shift+F2 would close the explanation before F2 came.
bool IsModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

// Whether key typed characters that a name may hold (the tokenizer's letters, digits, dots).
bool TypedNameCharacters(const QKeyEvent& key) {
    // Shift is not refused here, since capitals and, on many keyboards, the underscore are typed
    // with it.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool name = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') || u == '_' || u == '#' || u == '.';
        if (!name) return false;
    }
    return true;
}

// The keypad's modifier is left out of the test, so its Enter and arrows work on the list like the
// main ones.
bool Plain(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

KPadAssist::KPadAssist(KPadEditor& editor, const KInterpreter& interpreter)
    : editor(editor), interpreter(interpreter) {
    connect(&editor, &QPlainTextEdit::cursorPositionChanged, this, &KPadAssist::OnCaretMoved);
    connect(&editor, &QPlainTextEdit::textChanged, this, [this] {
        CloseExplanation();
        if (CompletionShown()) UpdateCompletion(false);
    });
    // The popups stand at screen positions taken from the line's place in the viewport. Scrolling
    // moves the line away from under them, so the explanation closes and the list is placed anew.
    for (QScrollBar* bar : {editor.verticalScrollBar(), editor.horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            CloseExplanation();
            if (CompletionShown()) UpdateCompletion(false);
        });
    }
    editor.installEventFilter(this);
    editor.SetHelp(this);
}

KPadAssist::~KPadAssist() {
    // Takes back the pointer given in the constructor, so the editor is not left with one to a
    // destroyed object.
    editor.SetHelp(nullptr);
}

bool KPadAssist::ExplanationShown() const {
    return explainPopup && explainPopup->isVisible();
}

bool KPadAssist::CompletionShown() const {
    return completionPopup && completionPopup->isVisible();
}

KPadAssist::KCaretLine KPadAssist::CaretLine() const {
    const QTextCursor cursor = editor.textCursor();
    const QTextBlock block = cursor.block();
    KCaretLine line;
    const QString text = block.text();
    AppendUtf8(text, line.bytes);
    // The caret is counted in UTF-8 bytes, as the word's offsets are: in "é+ab", with the caret
    // after the a, the column is 3 but the offset is 4.
    line.caret = Utf8Length(QStringView(text).left(cursor.positionInBlock()));
    line.inComment = editor.Highlighter().StartsInComment(block);
    return line;
}

// A wrapped block covers several rows on screen. The point below is taken under its last row and
// the point above over its first, so a popup at either one leaves the whole block in view. The x
// is in viewport coordinates.
void KPadAssist::LinePoints(const QTextBlock& block, int x, QPoint& below, QPoint& above) const {
    QTextCursor first(block), last(block);
    last.movePosition(QTextCursor::EndOfBlock);
    const QWidget* viewport = editor.viewport();
    below = viewport->mapToGlobal(QPoint(x, editor.cursorRect(last).bottom() + 2));
    above = viewport->mapToGlobal(QPoint(x, editor.cursorRect(first).top() - 2));
}

void KPadAssist::Watch() {
    if (watching) return;
    watching = true;
    // The window is asked for when a popup opens, not in the constructor, where the editor might
    // not have been put into its window yet.
    editor.window()->installEventFilter(this);
}

bool KPadAssist::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // A focus change inside the pad closes the popups at once; one that comes from a change of
        // the active window does so on the same condition as WindowDeactivate below.
        case QEvent::FocusOut:
            // Another widget of the pad took the focus, or another program did.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason ||
                WindowPositionsKnown())
                ClosePopups();
            break;
        case QEvent::WindowDeactivate:
            // A popup of its own would float over the program that took the keyboard. A
            // Wayland popup goes with its window, and the window may lose the keyboard just
            // because the popup mapped.
            if (WindowPositionsKnown()) ClosePopups();
            break;
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            ClosePopups();
            break;
        default:
            break;
    }
    // The base class returns false, so the editor and the window still get each event watched
    // here.
    return QObject::eventFilter(watched, event);
}

// --- the explanation

void KPadAssist::Explain(bool withProgram) {
    // F2 closes an explanation shown in either form. Shift+F2 closes it when the op codes are
    // already there, and otherwise goes on to show the same line with them.
    if (ExplanationShown() && (!withProgram || explainedWithProgram)) {
        CloseExplanation();
        return;
    }
    CloseCompletion();
    // The whole of the line Enter would read: the line of the selection's end (over several
    // blocks when it is very long). A line of more characters than the explanation takes is
    // not read (a character takes at least one byte).
    QTextCursor end = editor.textCursor();
    end.setPosition(end.selectionEnd());
    const QTextBlock block = end.block();
    const KLineBlocks lineBlocks = LineBlocksOf(block);
    QString text;
    const bool whole = LineTextUpTo(lineBlocks, static_cast<qsizetype>(kWindowExplainLimit), text);
    std::string bytes;
    AppendUtf8(whole ? QStringView(text) : QStringView(lineBlocks.first.text()), bytes);

    const QFont font = editor.font();
    const int advance = std::max(1, QFontMetrics(font).horizontalAdvance(u'0'));
    // A viewport 800 pixels wide with digits of 8 gives 100 - 2 = 98 columns; one of 300 gives 35,
    // raised to 48. The advance is kept at 1 or more, so the division cannot be by zero.
    const int columns = std::clamp(editor.viewport()->width() / advance - 2, kMinExplainColumns,
                                   kMaxExplainColumns);
    KExplanation explanation;
    if (!whole) {
        explanation = TooLongToExplain(interpreter, bytes, kWindowExplainLimit);
    } else if (lines) {
        KBoxBlock above(*lines);
        // These are character positions that hide the cursor named end above; both ends mark the
        // end of the selection.
        int start = 0, end = 0;
        lines->GetSelection(start, end);
        above.Above(lines->LineFromChar(end));
        explanation = ExplainLine(interpreter, bytes, &above, kWindowExplainLimit);
    } else {
        explanation = ExplainLine(interpreter, bytes, nullptr, kWindowExplainLimit);
    }
    if (!explainPopup) explainPopup = new KExplainPopup(&editor);
    explainPopup->SetText(ExplainPopupText(explanation, withProgram, columns),
                          ExplainPopupHint(withProgram), font, editor.palette());
    explainedWithProgram = withProgram;

    QPoint below, above;
    LinePoints(block, editor.cursorRect(QTextCursor(block)).left(), below, above);
    explainPopup->ShowNear(below, above);
    Watch();
}

void KPadAssist::CloseExplanation() {
    if (explainPopup) explainPopup->hide();
}

// --- completion

void KPadAssist::Complete() {
    CloseExplanation();
    UpdateCompletion(true);
}

// Works from the line as it is now: finds the word at the caret, fetches the names for the part
// before the caret and puts the list under the word. With opening false it refreshes a list
// already shown, and closes it once that part is empty.
void KPadAssist::UpdateCompletion(bool opening) {
    if (!opening && !CompletionShown()) return;
    const KCaretLine line = CaretLine();
    word = CompletionWordAt(line.bytes, line.caret, line.inComment, interpreter.usualPrecedence);
    std::string prefix;
    if (word.Found()) {
        // If the word runs from byte 2 to 6 and the caret is at 4, the prefix is bytes 2 and 3.
        // Accepting a name still replaces all of 2 to 6.
        prefix = line.bytes.substr(static_cast<size_t>(word.start),
                                   static_cast<size_t>(line.caret - word.start));
    } else {
        word = {line.caret, line.caret};  // an empty word at the caret: everything is offered
    }
    if (prefix.empty() && !opening) {
        CloseCompletion();  // the caret left the word, or went to its start
        return;
    }
    offered = CompletionsFor(interpreter, prefix);
    if (offered.empty()) {
        CloseCompletion();
        return;
    }
    if (!completionPopup) {
        completionPopup = new KCompletionPopup(&editor);
        connect(completionPopup, &KCompletionPopup::RowClicked, this,
                &KPadAssist::AcceptCompletion);
    }
    const KPadHighlighter& styles = editor.Highlighter();
    // The lambda must name its return type: without it the format would be returned as a copy, and
    // SetItems would read a reference to a temporary already gone.
    completionPopup->SetItems(offered, editor.font(), editor.palette(),
                              [&styles](KCompletion::Kind kind) -> const QTextCharFormat& {
                                  switch (kind) {
                                      case KCompletion::Builtin:
                                          return styles.Format(KPadStyle::Builtin);
                                      case KCompletion::HostFunction:
                                          return styles.Format(KPadStyle::HostFunction);
                                      case KCompletion::Variable:
                                          break;
                                  }
                                  return styles.Format(KPadStyle::Name);
                              });
    // Under the word's first character, so the names line up with what is typed.
    const QTextBlock block = editor.textCursor().block();
    QTextCursor start(block);
    // Goes back from bytes to the document's UTF-16 positions: in "é+ab" the word starts at byte 3
    // but at column 2.
    start.setPosition(block.position() + Utf8Column(block.text(), word.start));
    QPoint below, above;
    LinePoints(block, editor.cursorRect(start).left(), below, above);
    completionPopup->ShowNear(below, above);
    Watch();
}

void KPadAssist::AcceptCompletion(int row) {
    const KCaretLine line = CaretLine();
    // Every change of the text or the caret has brought the list up to date, so the word's
    // offsets hold for the line as it is now.
    const int size = static_cast<int>(line.bytes.size());
    // The row may be -1, as CurrentRow gives it for a list with no current row.
    if (row < 0 || row >= static_cast<int>(offered.size()) || !word.Found() || word.end > size) {
        CloseCompletion();
        return;
    }
    const char next = word.end < size ? line.bytes[static_cast<size_t>(word.end)] : 0;
    const std::string insert = CompletionInsert(offered[static_cast<size_t>(row)], next);
    const QTextBlock block = editor.textCursor().block();
    const QString text = block.text();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + Utf8Column(text, word.start));
    // Keeping the anchor selects the word from start to end, so insertText replaces it; for an
    // empty word nothing is selected and the name goes in at the caret.
    cursor.setPosition(block.position() + Utf8Column(text, word.end), QTextCursor::KeepAnchor);
    // Closed before the insertion, whose change signals would otherwise refresh a list still
    // shown. It clears offered and word, so the text to insert and the selection are made before
    // it.
    CloseCompletion();
    cursor.insertText(QString::fromUtf8(insert.data(), static_cast<qsizetype>(insert.size())));
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
}

void KPadAssist::CloseCompletion() {
    if (completionPopup) completionPopup->hide();
    // With offered empty, no row passes the check in AcceptCompletion.
    offered.clear();
    word = {};
}

// --- keys and the caret

bool KPadAssist::KeyPress(const QKeyEvent& key) {
    // From here on, true means that the key is used up and false that the editor handles it as
    // usual.
    if (IsModifierKey(key.key())) return false;
    if (ExplanationShown()) {
        if (key.key() == Qt::Key_Escape && Plain(key)) {
            CloseExplanation();
            return true;
        }
        if (key.key() != Qt::Key_F2) CloseExplanation();  // the key goes on to the editor
    }
    if (!CompletionShown()) return false;
    // Keys with modifiers go on to the editor with the list left open; if they change the text or
    // move the caret, the signals bring it up to date.
    if (!Plain(key)) return false;
    switch (key.key()) {
        case Qt::Key_Escape:
            CloseCompletion();
            return true;
        case Qt::Key_Tab:
            AcceptCompletion(completionPopup->CurrentRow());
            return true;
        case Qt::Key_Up:
            completionPopup->MoveCurrent(-1);
            return true;
        case Qt::Key_Down:
            completionPopup->MoveCurrent(1);
            return true;
        case Qt::Key_PageUp:
            completionPopup->MoveCurrent(-completionPopup->PageRows());
            return true;
        case Qt::Key_PageDown:
            completionPopup->MoveCurrent(completionPopup->PageRows());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CloseCompletion();  // Enter evaluates the line as typed
            return false;
        default:
            return false;
    }
}

void KPadAssist::AfterKey(const QKeyEvent& key) {
    // A list already open was refreshed by the change of the text, so what is left to decide is
    // whether to open one.
    if (CompletionShown() || !TypedNameCharacters(key)) return;
    const KCaretLine line = CaretLine();
    // Kept in a local, so word stays untouched unless the list does open; UpdateCompletion then
    // finds the word again for itself.
    const KCompletionWord at =
        CompletionWordAt(line.bytes, line.caret, line.inComment, interpreter.usualPrecedence);
    if (!at.Found()) return;
    const std::string prefix = line.bytes.substr(static_cast<size_t>(at.start),
                                                 static_cast<size_t>(line.caret - at.start));
    if (CompletesByItself(at, line.caret, line.bytes, CompletionsFor(interpreter, prefix)))
        UpdateCompletion(true);
}

void KPadAssist::OnCaretMoved() {
    CloseExplanation();
    UpdateCompletion(false);
}

// --- the rest

void KPadAssist::ShowReference() {
    ClosePopups();
    if (!referenceWindow) referenceWindow = new KReferenceWindow(editor.window());
    referenceWindow->ShowReference(interpreter.usualPrecedence, interpreter.preciseNumbers);
}

void KPadAssist::LanguageChanged() {
    // What the popups show was read under the old settings, so they close, while a reference
    // window already made is given the new ones.
    ClosePopups();
    if (referenceWindow)
        referenceWindow->SetLanguage(interpreter.usualPrecedence, interpreter.preciseNumbers);
}

void KPadAssist::ClosePopups() {
    CloseExplanation();
    CloseCompletion();
}
