// KPadAssist: the editor's help with the language: the explanation of the caret's line (F2,
// with the op codes Shift+F2), the completion list (Ctrl+Space, or by itself after two
// characters of a name that something is offered for) and the reference window (F1).
//
// The popups never take the focus and never change the text, except that accepting a
// completion replaces the word at the caret. The editor hands every key to KeyPress first, so
// that a popup's own keys (Escape, Tab, Up, Down, ...) stop there; anything typed closes the
// explanation and goes on to the editor; a caret move closes it too and brings the completion
// list up to date. What is explained and offered comes from the pad (Explain.h,
// Completion.h); this class only shows it.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <vector>

#include "pad/help/Completion.h"
#include "pad/qt/editor/KEditorHelp.h"

class KCompletionPopup;
class KExplainPopup;
class KInterpreter;
class KPadEditor;
class KReferenceWindow;
class KTextBox;
class QKeyEvent;
class QTextBlock;

class KPadAssist : public QObject, public KEditorHelp {
    Q_OBJECT

public:
    // Help in editor with interpreter's language and names; both must outlive it. It registers
    // itself with the editor (KPadEditor::SetHelp) for as long as it lives.
    KPadAssist(KPadEditor& editor, const KInterpreter& interpreter);
    ~KPadAssist() override;

    // The pad's text box over the editor, from which the explanation of a line reads the
    // results above it (for sum() and avg()); null: none. It must outlive the assist.
    void SetLines(KTextBox* box) { lines = box; }

    // A key before the editor handles it: true when a popup used it up.
    bool KeyPress(const QKeyEvent& key) override;
    // A key after the editor handled it: opens the completion list when the key typed the
    // second character of a name that is offered.
    void AfterKey(const QKeyEvent& key) override;

    // F2 (withProgram false) and Shift+F2: shows the explanation, or closes it when it is
    // shown as asked already (F2 closes it in any case).
    void Explain(bool withProgram) override;
    // Ctrl+Space: the list of what is offered for the word at the caret (or everything).
    void Complete() override;
    // F1: the reference window, brought to the front.
    void ShowReference() override;
    // The precedence changed: popups close, the reference shows the entries that now apply.
    void LanguageChanged() override;
    // Closes the explanation and the completion list.
    void ClosePopups();

    bool ExplanationShown() const;
    bool CompletionShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The caret's line in UTF-8, the caret's byte offset in it, and its block.
    struct KCaretLine {
        std::string bytes;
        int caret = 0;
        bool inComment = false;
    };
    KCaretLine CaretLine() const;
    // Global points under and over the caret's line at column x of the viewport.
    void LinePoints(const QTextBlock& block, int x, QPoint& below, QPoint& above) const;

    void CloseExplanation();
    void CloseCompletion();
    // Brings the list up to the word at the caret; closes it when nothing is offered. With
    // opening, a closed list opens too.
    void UpdateCompletion(bool opening);
    void AcceptCompletion(int row);
    void OnCaretMoved();
    void Watch();  // the pad's window: moving, hiding, losing the focus close the popups

    KPadEditor& editor;
    const KInterpreter& interpreter;
    // Made when first shown; the editor owns the popups, the pad's window the reference.
    QPointer<KExplainPopup> explainPopup;
    QPointer<KCompletionPopup> completionPopup;
    QPointer<KReferenceWindow> referenceWindow;
    bool explainedWithProgram = false;
    KCompletionWord word;              // the word the list was made for
    std::vector<KCompletion> offered;  // what the list shows
    bool watching = false;
    KTextBox* lines = nullptr;
};
