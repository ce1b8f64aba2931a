// KEditorHelp: what the editor asks of the help with the language (the explanation, the
// completion list, the reference), which lives in a layer above it and registers itself with
// the editor (KPadEditor::SetHelp). The editor hands it every key before handling the key
// itself, and the commands that are its.
#pragma once

class QKeyEvent;

class KEditorHelp {
public:
    virtual ~KEditorHelp() = default;
    // A key before the editor handles it: true when the help used it up.
    virtual bool KeyPress(const QKeyEvent& key) = 0;
    // A key after the editor handled it.
    virtual void AfterKey(const QKeyEvent& key) = 0;
    // F2 (withProgram false) and Shift+F2: the explanation of the caret's line.
    virtual void Explain(bool withProgram) = 0;
    // Ctrl+Space: what is offered for the word at the caret.
    virtual void Complete() = 0;
    // F1: the reference window.
    virtual void ShowReference() = 0;
    // The interpreter's precedence changed.
    virtual void LanguageChanged() = 0;
};
