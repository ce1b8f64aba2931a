// CLintrelDlg: the pad window, a dialog whose whole client area is one plain-text editor.
//
// It only adapts Qt to the pad: Enter, Ctrl+Enter and F5 go to KPad (each one undo step),
// Ctrl+R copies the last result, Escape and the close box close the pad, opening restores the
// pad's state, the pad saves it while the user works (KQtAutosave) and when it closes, and
// every size change fits the editor to the client area and stores the window's frame
// rectangle. Closing writes the settings file before the window goes away; when that fails the
// user is asked what to do. A bar above the text tells at once of an autosave that failed (with
// Retry) and of a settings file that was not wholly the pad's own and was kept aside. The
// editor's own keys, styles and zoom are KPadEditor's.
#pragma once

#include <QDialog>
#include <QIcon>

#include "config/KConfig.h"
#include "pad/KPad.h"
#include "pad/help/Hints.h"
#include "pad/qt/KQtPadWindow.h"
#include "pad/qt/KQtTextBox.h"
#include "pad/qt/app/KMessageBar.h"
#include "pad/qt/app/KQtAutosave.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/help/KPadAssist.h"
#include "pad/qt/help/KResultPreview.h"
#include "pad/state/PadSaver.h"
#include "vm/KInterpreter.h"

class CLintrelDlg : public QDialog {
    Q_OBJECT

public:
    // A top-level window whose state lives in config, which must outlive it; its interpreter
    // starts empty.
    explicit CLintrelDlg(KConfig& config);

    // Registers the built-ins and the pad's functions, takes the precedence chosen (a choice
    // of the context menu), sets the icon, restores the text, selection and window rectangle,
    // and gives the editor the focus. Call once, before the window is shown; returns true.
    bool OnInitDialog();
    // OnInitDialog, then the modal run until the pad closes; gives QDialog's result.
    int DoModal();
    // Saves the pad's state and writes the settings file, then ends the modal run; returns
    // whether the pad closed. When the file cannot be written, a user is asked (interactive):
    // Retry, Close without saving, or Cancel, which leaves the pad open. Without a user the
    // failure goes to standard error and the system log, and the pad closes. Acts once; a pad
    // whose state was never restored closes without saving, so it cannot overwrite the saved
    // text.
    bool SaveAndClose(bool interactive = true);
    // SaveAndClose without a user: a signal asked the pad to close.
    void CloseOnSignal();
    // Brings the window to the front and gives it the focus (a second start asked for it).
    void RaisePad();
    // The process is ending without the pad closing (exit() called by a library when the
    // display is lost): stores the whole state in the store, which then writes it at exit.
    // Nothing once the pad has closed, or before it was restored.
    void StoreBeforeExit();
    // The bar above the text, and the message it shows (empty while hidden).
    QString BarMessage() const;
    // Whether the window's placement has met its real frame: no correction is still to come.
    bool PlacementSettled() const { return padWindow.PlacementSettled(); }

public slots:
    void reject() override;  // Escape, the close box, the window menu's Close
    void accept() override;  // does nothing: the pad never closes on Enter

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitTextBox();
    void ShowHints(bool on);  // the Hints choice
    // The variables of the text opened, as F5 would compute them, once: after the window first
    // painted, or before the first thing that could change the text or evaluate.
    void RestoreVariables();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Evaluate();     // Enter
    void Recalculate();  // F5, one undo step
    void CopyResult();   // "#" as Enter writes it, to the clipboard and the X selection
    void StoreWindow();
    // Tells, in the bar, of a settings file that was not wholly the pad's own.
    void TellKeptFile(const KKeptFile& kept);
    void TellSaveFailed(const KSaveOutcome& outcome);
    void TellSaved();
    void RetrySave();

    KConfig& config;
    KInterpreter interpreter;  // before the editor, which reads its function table
    KPadEditor textBox;        // a child of the dialog, destroyed before it
    QIcon icon;
    KPadAssist assist{textBox, interpreter};  // registers itself with the editor
    KMessageBar* bar;                         // owned by the dialog, as its child
    KQtTextBox textBoxAdapter{textBox,
                              [this](const QTextBlock& b) { textBox.Highlighter().Restyle(b); }};
    KQtPadWindow padWindow{*this};
    KPad pad{textBoxAdapter, interpreter};
    // The hints of Enter and F5; it copies the function table at its first line, after the
    // registration.
    KHintMaker hintMaker{interpreter};
    KResultPreview preview{textBox, textBoxAdapter, interpreter};
    KPadSaver saver{textBoxAdapter, padWindow, config};
    KQtAutosave autosave{saver, textBox, *this};
    bool saveFailedShown = false;   // the bar tells of a failed save
    bool opened = false;            // the pad's state has been restored
    bool closing = false;           // SaveAndClose has run
    bool variablesPending = false;  // RestoreVariables has yet to run
    bool asking = false;            // a failed save's message box is open
    bool signalled = false;         // a signal asked the pad to close
};

// What the user chose after a failed save.
enum class KFailedSaveChoice { Retry, CloseWithoutSaving, Cancel };
// Asks, in a message box over parent, what to do about a settings file that could not be
// written (the outcome says which and why).
KFailedSaveChoice AskAboutFailedSave(QWidget* parent, const KSaveOutcome& outcome);
