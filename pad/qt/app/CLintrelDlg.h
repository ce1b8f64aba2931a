// CLintrelDlg: a pad window, a dialog whose whole client area is one plain-text editor. It
// shows either the pad kept in the settings file (the one lintrel opens without a file) or a
// pad file (an untitled one until it is saved); a process may show several (KPadProcess).
//
// It only adapts Qt to the pad: Enter, Ctrl+Enter and F5 go to KPad (each one undo step),
// Ctrl+R copies the last result, Escape and the close box close the pad, opening restores the
// pad's state, the pad saves it while the user works (KQtAutosave) and when it closes, and
// every size change fits the editor to the client area and stores the window's frame
// rectangle. Closing writes the settings file before the window goes away; when that fails the
// user is asked what to do. A bar above the text tells at once of an autosave that failed (with
// Retry) and of a settings file that was not wholly the pad's own and was kept aside. The
// editor's own keys, styles and zoom are KPadEditor's.
//
// A pad file's window is titled with the file's name, marked while it holds unsaved changes;
// it saves the file whole on Ctrl+S and, once it has a name, with the same quiet autosave; it
// never places itself from the settings pad's rectangle nor stores its own. A file another
// program changed while it is open is never saved over: the bar offers to reload it or to keep
// the pad's text as a copy beside it. Closing an untitled pad that holds text asks first; one
// closed or ended without a user keeps its text in the user's data folder instead.
#pragma once

#include <QDialog>
#include <QFileSystemWatcher>
#include <QIcon>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "config/KConfig.h"
#include "pad/KPad.h"
#include "pad/file/KFilePad.h"
#include "pad/file/KFilePadSaver.h"
#include "pad/help/Hints.h"
#include "pad/qt/KQtTextBox.h"
#include "pad/qt/KQtWindowFrame.h"
#include "pad/qt/app/KMessageBar.h"
#include "pad/qt/app/KQtAutosave.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/help/KPadAssist.h"
#include "pad/qt/help/KResultPreview.h"
#include "pad/state/PadChoices.h"
#include "pad/state/PadSaver.h"
#include "vm/KInterpreter.h"

class CLintrelDlg : public QDialog {
    Q_OBJECT

public:
    // A top-level window whose state lives in config, which must outlive it; its interpreter
    // starts empty.
    explicit CLintrelDlg(KConfig& config);
    // The window of the pad file at path (absolute, or from the working directory), or of an
    // untitled pad when path is empty.
    CLintrelDlg(KConfig& config, const QString& path);

    // Whether the window shows a pad file (or an untitled pad) rather than the settings pad.
    bool IsFilePad() const { return filePad != nullptr; }
    // The real path of the pad's file (links resolved); empty for an untitled pad and for the
    // settings pad.
    QString FilePath() const;
    // Why OnInitDialog could not open the pad file (it then returned false).
    QString OpenProblem() const { return openProblem; }
    // Whether another window shows the pad file at a real path, for Save As; set by the process.
    void SetPathTaken(std::function<bool(const QString&)> taken) { pathTaken = std::move(taken); }
    // Ctrl+S: the pad to its file now (the settings pad: its settings file); an untitled pad
    // asks for a name. False when it was not saved.
    bool SavePad();
    // Ctrl+Shift+S: the pad to the file at path (empty: asked in the desktop's file dialog),
    // which becomes the pad's file; the settings pad writes a copy there and opens it.
    bool SavePadAs(const QString& path = QString());
    // The file changed on disk by another program: reloads it, or keeps the pad's text in a copy
    // beside it, which becomes the pad's file.
    void ReloadFile();
    void KeepMineAsCopy();
    // Looks whether another program changed the pad's file; when it did, the bar offers
    // ReloadFile and KeepMineAsCopy (for a file removed, to save it again instead of the
    // reload), and the pad is not autosaved until one is chosen.
    void CheckFileOnDisk();
    // A choice of the menu (precedence, numbers, preview, hints) made in another window of the
    // process: taken here too, as though made here.
    void TakeChoice(KChoice choice, bool on);

    // Registers the built-ins and the pad's functions, takes the precedence chosen (a choice
    // of the context menu), sets the icon, restores the text, selection and window rectangle
    // (a pad file's window: reads its file), and gives the editor the focus. Call once, before
    // the window is shown; returns true, or false when a pad file could not be opened as a pad
    // (it is not text, too large, unreadable: OpenProblem).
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
    bool PlacementSettled() const { return frame.PlacementSettled(); }

signals:
    // Ctrl+N; Ctrl+O's files (absolute paths), or a copy the settings pad saved: for the
    // process, which opens the windows.
    void NewPadRequested();
    void OpenPadsRequested(const QStringList& paths);
    // The user turned a choice of the menu on or off in this window.
    void ChoiceChanged(KChoice choice, bool on);

public slots:
    void reject() override;  // Escape, the close box, the window menu's Close
    void accept() override;  // does nothing: the pad never closes on Enter

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CLintrelDlg(KConfig& config, bool file, const QString& path);
    void FitTextBox();
    void FileCommand(KPadCommand command);
    bool OpenPadFile();
    void UpdateTitle();
    void WatchFile();
    void ShowConflict();
    // The pad's file becomes the one at path, which is saved at once whatever it held (the
    // bar tells of a failure); true once saved.
    bool MoveFileTo(const QString& path);
    // A file pad closing or ending without a user: its text goes to its file, else to a copy
    // beside it, else to the user's data folder; says where on standard error.
    void KeepTextWithoutUser();
    bool HasText();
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
    KQtWindowFrame frame{*this};
    KPad pad{textBoxAdapter, interpreter};
    // The hints of Enter and F5; it copies the function table at its first line, after the
    // registration.
    KHintMaker hintMaker{interpreter};
    KResultPreview preview{textBox, textBoxAdapter, interpreter};
    KPadSaver saver{textBoxAdapter, frame, config};
    std::unique_ptr<KFilePad> filePad;  // null for the settings pad
    std::unique_ptr<KFilePadSaver> fileSaver;
    KQtAutosave autosave{fileSaver ? static_cast<KStepSaver&>(*fileSaver) : saver, textBox, *this};
    QFileSystemWatcher diskWatch;  // the pad file and its folder
    std::function<bool(const QString&)> pathTaken;
    QString openProblem;
    std::vector<std::pair<KChoice, QAction*>> choiceActions;  // the menu's choices, by row
    bool conflict = false;  // the pad's file changed on disk, and the user has not chosen yet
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

// What the user chose when closing an untitled pad that holds text.
enum class KUnsavedChoice { Save, Discard, Cancel };
KUnsavedChoice AskAboutUnsaved(QWidget* parent);

// RealFilePath (support/Paths.h) of a path as Qt holds it: absolute, every link resolved.
QString RealPathOf(const QString& path);

// The first free name beside the file at path: "budget (copy).lintrel", "budget (copy
// 2).lintrel"...
QString CopyPathBeside(const QString& path);
// Where an untitled pad's text is kept when no user could be asked: a new file
// "Untitled-<date and time>.lintrel" in $XDG_DATA_HOME/lintrel/unsaved (or ~/.local/share).
QString UnsavedPadPath();
