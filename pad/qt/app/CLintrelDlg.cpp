/*
 * Runs one pad window in either of two forms: the settings pad, whose text is restored and stored
 * by saver, and a file pad, whose text belongs to filePad and is written by fileSaver. A null
 * filePad marks the settings pad, and the methods branch on it. Construction connects the editor,
 * message bar and autosave; OnInitDialog then applies the settings, loads the text and sets
 * opened, without which the save commands refuse to run. Closing goes through SaveAndClose, which
 * saves or asks first and sets closing last. In between, conflict, saveFailedShown and
 * variablesPending carry over from one event to the next what is still unanswered or undone.
 */
#include "pad/qt/app/CLintrelDlg.h"

#include <malloc.h>

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <string>

#include "pad/PadFunctions.h"
#include "pad/ResultBlock.h"
#include "pad/file/FileMarks.h"
#include "pad/help/Explain.h"
#include "pad/help/Hints.h"
#include "pad/qt/app/AppIcon.h"
#include "pad/qt/app/KChoiceAction.h"
#include "pad/state/PadChoices.h"
#include "pad/state/PadState.h"
#include "support/Log.h"
#include "support/Paths.h"
#include "support/ReplaceFile.h"

namespace {

// Paths go to the file code as bytes in the file system's encoding, and Decoded brings them back;
// mixing in another conversion could name a different file when a path has non-ASCII characters.
std::string Encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Decoded(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace

CLintrelDlg::CLintrelDlg(KConfig& config) : CLintrelDlg(config, false, QString()) {}

// An empty path still makes a file pad, an untitled one with no file yet. Only the constructor
// without a path makes the settings pad, which is why the shared constructor takes a separate bool
// instead of testing the path.
CLintrelDlg::CLintrelDlg(KConfig& config, const QString& path) : CLintrelDlg(config, true, path) {}

// fileSaver is built from *filePad, so filePad has to be constructed before it. C++ initialises
// members in the order the class declares them, whatever the order of this list, so moving those
// declarations matters.
CLintrelDlg::CLintrelDlg(KConfig& config, bool file, const QString& path)
    : config(config),
      textBox(this, interpreter),
      // The program's icon when it has one, made once for every window.
      icon(QGuiApplication::windowIcon().isNull() ? LintrelIcon() : QGuiApplication::windowIcon()),
      bar(new KMessageBar(this)),
      filePad(file ? std::make_unique<KFilePad>(path.isEmpty() ? std::string() : Encoded(path))
                   : nullptr),
      fileSaver(file ? std::make_unique<KFilePadSaver>(*filePad, textBoxAdapter, config)
                     : nullptr) {
    setWindowTitle(QStringLiteral("Lintrel II"));
    // A normal application window, so that it gets its own taskbar entry and the minimise and
    // maximise buttons that a dialog would lack.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    textBox.setLineWrapMode(QPlainTextEdit::NoWrap);
    textBox.setFrameShape(QFrame::NoFrame);
    textBox.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textBox.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(&textBox, &KPadEditor::EvaluateRequested, this, &CLintrelDlg::Evaluate);
    connect(&textBox, &KPadEditor::LineBreakRequested, this,
            [this] { textBoxAdapter.RunAsOneStep([this] { pad.OnLineBreak(); }); });
    connect(&textBox, &KPadEditor::RecalculateRequested, this, &CLintrelDlg::Recalculate);
    connect(&textBox, &KPadEditor::CopyResultRequested, this, &CLintrelDlg::CopyResult);
    connect(&textBox, &KPadEditor::Inserted, this,
            [this](int from, int to) { textBoxAdapter.InsertedBetween(from, to); });
    // Inside the lambda a bare config would mean the constructor's parameter, which is not
    // captured; this->config reaches the member.
    connect(&textBox, &KPadEditor::FontSizeChanged, this, [this](int points) {
        StoreFontSize(this->config, points, textBox.DesktopFontSize());
        autosave.SettingChanged();
    });
    connect(bar, &KMessageBar::VisibilityChanged, this, [this] {
        FitTextBox();
        textBox.ensureCursorVisible();  // the text's room changed under the caret
    });
    connect(bar, &KMessageBar::RetryClicked, this, &CLintrelDlg::RetrySave);
    connect(&autosave, &KQtAutosave::SaveFailed, this, &CLintrelDlg::TellSaveFailed);
    connect(&autosave, &KQtAutosave::Saved, this, &CLintrelDlg::TellSaved);
    connect(&textBox, &KPadEditor::FileCommandRequested, this, &CLintrelDlg::FileCommand);
    // The recent files are read when this callback fills the menu, not when the window is made, so
    // the list follows what has been opened since.
    textBox.ExtendFileMenu([this](QMenu* files) {
        QMenu* recent = files->addMenu(tr("Open &Recent"));
        int shown = 0;
        for (const std::string& path : RecentPadFiles(this->config)) {
            const QString file = Decoded(path);
            // A missing file is passed over before the counter moves, so the digits have no gaps:
            // with the second of three files gone, the third is shown as 2.
            if (!QFileInfo::exists(file)) continue;
            // "&1 budget.lintrel (/home/ada/money)": nine at most, each with its digit.
            const QString digit = QStringLiteral("&%1 ").arg(++shown);
            // Menu text takes a single & as the mark of a shortcut letter, so those in names are
            // doubled: R&D.lintrel is passed as R&&D.lintrel and shows as R&D.lintrel. Only the &
            // before the digit stays single.
            QAction* action = recent->addAction(
                digit + QFileInfo(file).fileName().replace(u'&', QStringLiteral("&&")) +
                QStringLiteral(" (%1)").arg(
                    QFileInfo(file).path().replace(u'&', QStringLiteral("&&"))));
            connect(action, &QAction::triggered, this,
                    [this, file] { emit OpenPadsRequested({file}); });
            if (shown == 9) break;
        }
        // With no file left to offer, the submenu is greyed out instead of opening empty.
        recent->setEnabled(shown > 0);
    });
    // The rest concerns a file of the pad's own: the settings pad keeps the plain title set above
    // and watches nothing on disk.
    if (!filePad) return;
    UpdateTitle();
    // The document's modified flag drives the mark in the title. Whatever clears the flag, such as
    // the save callback below, clears the mark too.
    connect(textBox.document(), &QTextDocument::modificationChanged, this,
            &QWidget::setWindowModified);
    fileSaver->OnSaved([this] { textBox.document()->setModified(false); });
    // Choice 1 is the second button of both messages in ShowConflict, keeping a copy. What the
    // first button does depends on whether the file exists at the moment of the click.
    connect(bar, &KMessageBar::ChoiceClicked, this, [this](int which) {
        if (which == 1) {
            KeepMineAsCopy();
        } else if (QFileInfo::exists(FilePath())) {
            ReloadFile();
        } else {
            MoveFileTo(FilePath());  // removed: made again with the pad's text
            bar->Dismiss();
        }
    });
    // A change on disk is looked at once the event that told of it has passed: the writer of
    // a file replaced in steps is done by then.
    auto check = [this] { QTimer::singleShot(0, this, &CLintrelDlg::CheckFileOnDisk); };
    connect(&diskWatch, &QFileSystemWatcher::fileChanged, this, check);
    connect(&diskWatch, &QFileSystemWatcher::directoryChanged, this, check);
}

// Empty for the settings pad and for an untitled pad alike; callers that must tell the two apart
// test filePad.
QString CLintrelDlg::FilePath() const {
    return filePad ? Decoded(filePad->RealPath()) : QString();
}

void CLintrelDlg::UpdateTitle() {
    // The platform adds the program's name (" — Lintrel II").
    const QString name = FilePath().isEmpty() ? tr("Untitled") : QFileInfo(FilePath()).fileName();
    // Qt replaces [*] with the platform's modified mark while setWindowModified is on and with
    // nothing otherwise. Without the placeholder the modified state could not show in the title.
    setWindowTitle(name + QStringLiteral("[*]"));
}

// Drops the old watches and sets them again from the current path, so it can be called after a
// move, a reload or a replacement without leaving a watch on a former file. The emptiness tests
// are there because Qt prints a warning when asked to remove an empty list.
void CLintrelDlg::WatchFile() {
    if (!diskWatch.files().isEmpty()) diskWatch.removePaths(diskWatch.files());
    if (!diskWatch.directories().isEmpty()) diskWatch.removePaths(diskWatch.directories());
    const QString path = FilePath();
    if (path.isEmpty()) return;
    // The folder too: a file replaced by a rename (as editors and this pad save) is another
    // file, which a watch on the old one no longer sees.
    diskWatch.addPath(QFileInfo(path).path());
    if (QFileInfo::exists(path)) diskWatch.addPath(path);
}

// Returns false only when the file's text is not usable, with the reason left in openProblem. An
// untitled pad has nothing to read and succeeds at once.
bool CLintrelDlg::OpenPadFile() {
    if (!filePad->RealPath().empty()) {
        KPadFileText text;
        textBox.StyleAfter(
            [this, &text] { text = filePad->Open(textBoxAdapter, pad, &config, true); });
        if (!text.Usable()) {
            openProblem = Decoded(PadFileProblem(text, filePad->RealPath()));
            return false;
        }
        // Noted only after a usable read, so a path that failed to open does not enter the recent
        // list from here.
        NoteRecentPadFile(config, filePad->RealPath());
    }
    // Loading fills the document and can mark it modified; a pad just opened has nothing of the
    // user's to save.
    textBox.document()->setModified(false);
    // As large as the settings pad, placed by the window manager.
    resize(std::clamp(config.GetInt("Window/W", 400, KConfig::kAnyLayer), 200, 4000),
           std::clamp(config.GetInt("Window/H", 300, KConfig::kAnyLayer), 120, 4000));
    WatchFile();
    return true;
}

// Lines that IsBlankLine accepts do not count as text, so an untitled pad holding nothing but such
// lines closes without a question and is not kept on exit. The scan ends at the first line with
// content.
bool CLintrelDlg::HasText() {
    const int count = textBoxAdapter.LineCount();
    for (int i = 0; i < count; ++i)
        if (!IsBlankLine(ReadWholeLine(textBoxAdapter, i))) return true;
    return false;
}

// New and Open only emit signals, because they concern other windows; saving is done here.
void CLintrelDlg::FileCommand(KPadCommand command) {
    switch (command) {
        case KPadCommand::NewPad:
            emit NewPadRequested();
            break;
        case KPadCommand::OpenPad: {
            const QStringList paths = QFileDialog::getOpenFileNames(
                this, tr("Open Pads"),
                FilePath().isEmpty() ? QDir::homePath() : QFileInfo(FilePath()).path(),
                tr("Lintrel pads (*.lintrel);;All files (*)"));
            // A cancelled dialog gives an empty list, and then nothing is requested.
            if (!paths.isEmpty()) emit OpenPadsRequested(paths);
            break;
        }
        case KPadCommand::SavePad:
            SavePad();
            break;
        case KPadCommand::SavePadAs:
            SavePadAs();
            break;
        default:
            break;
    }
}

// Returns true only when the text has been stored. False covers a pad not yet opened or already
// closing, a cancelled dialog, an unanswered conflict and a failed write.
bool CLintrelDlg::SavePad() {
    if (!opened || closing) return false;
    if (!filePad) {
        RetrySave();
        // RetrySave returns nothing, but the flag tells how it went: a failure sets it in
        // TellSaveFailed, and a success leaves it false through TellSaved.
        return !saveFailedShown;
    }
    if (filePad->RealPath().empty()) return SavePadAs();
    // Until the user has chosen between the two texts, a save puts the question up again instead
    // of writing over the other program's file.
    if (conflict) {
        ShowConflict();
        return false;
    }
    const KSaveOutcome outcome = fileSaver->SaveNow();
    if (!outcome.Ok()) {
        TellSaveFailed(outcome);
        return false;
    }
    TellSaved();
    return true;
}

// With a path given no dialog is shown. False means that the user cancelled, that another window
// has the file, or that the write failed.
bool CLintrelDlg::SavePadAs(const QString& path) {
    if (!opened || closing) return false;
    QString target = path;
    if (target.isEmpty()) {
        QFileDialog dialog(this, tr("Save Pad As"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("lintrel"));
        dialog.setNameFilters({tr("Lintrel pads (*.lintrel)"), tr("All files (*)")});
        if (FilePath().isEmpty()) {
            dialog.setDirectory(QDir::homePath());
            dialog.selectFile(tr("Untitled") + QLatin1String(kPadFileExtension));
        } else {
            dialog.selectFile(FilePath());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        target = dialog.selectedFiles().constFirst();
    }
    const QString real = RealPathOf(target);
    // The pad's own path is exempt, so saving under the same name works. pathTaken is optional:
    // when it is not set, no path counts as taken. The comparison uses the result of RealPathOf,
    // the same form in which filePad's path is read.
    if (real != FilePath() && pathTaken && pathTaken(real)) {
        bar->ShowMessage(tr("%1 is open in another pad window: save this pad under another name, "
                            "or close that window first.")
                             .arg(real),
                         false);
        return false;
    }
    if (!filePad) {
        // The settings pad stays as it is: its text goes to the file, which opens beside it.
        KFilePad copy(Encoded(real));
        const KSaveOutcome outcome = copy.Save(textBoxAdapter, &config, true);
        if (!outcome.Ok()) {
            TellSaveFailed(outcome);
            return false;
        }
        emit OpenPadsRequested({real});
        return true;
    }
    // On failure MoveFileTo has already put its message on the bar, so the bar must not be
    // dismissed below.
    if (!MoveFileTo(real)) return false;
    bar->Dismiss();
    saveFailedShown = false;
    return true;
}

// Changing an action here runs its toggled connections, which emit ChoiceChanged again. An action
// already in the wanted state is left alone, so a choice passed round among several windows comes
// to rest.
void CLintrelDlg::TakeChoice(KChoice choice, bool on) {
    for (const auto& [which, action] : choiceActions)
        if (which == choice && action->isChecked() != on) action->setChecked(on);
}

// Gives the pad a new path and writes its text there at once. The path is changed before the save
// and stays changed if the save fails, so the title, the watch and later saves all follow the new
// file.
bool CLintrelDlg::MoveFileTo(const QString& path) {
    filePad->MoveTo(Encoded(path));
    const KSaveOutcome outcome = fileSaver->SaveNow(true);
    // The conflict concerned the former path or has been answered by this save, so the flag and
    // the saver's pause end together, as they began in ShowConflict.
    conflict = false;
    fileSaver->Pause(false);
    UpdateTitle();
    WatchFile();
    // This comes last because a kChangedOnDisk failure raises the conflict again, and the resets
    // above would wipe that out.
    if (!outcome.Ok()) TellSaveFailed(outcome);
    return outcome.Ok();
}

// Reached from the disk watch and whenever the window becomes active. While a conflict is open it
// does nothing, so further changes on disk do not put the same question up again.
void CLintrelDlg::CheckFileOnDisk() {
    if (!filePad || !opened || closing || conflict || filePad->RealPath().empty()) return;
    WatchFile();  // a file replaced is watched anew
    if (filePad->ChangedOnDisk()) ShowConflict();
}

// Sets conflict and pauses the saver as a pair. They stay so until ReloadFile succeeds or
// MoveFileTo runs, the two places that clear both.
void CLintrelDlg::ShowConflict() {
    conflict = true;
    fileSaver->Pause(true);
    const QString name = QFileInfo(FilePath()).fileName();
    // A file removed (or renamed) has nothing to reload: the pad's text may make it again.
    if (!QFileInfo::exists(FilePath())) {
        bar->ShowChoice(tr("%1 was removed or renamed by another program.").arg(name),
                        tr("&Save It Again"), tr("&Keep Mine as a Copy"));
        return;
    }
    bar->ShowChoice(tr("%1 was changed by another program.").arg(name), tr("&Reload"),
                    tr("&Keep Mine as a Copy"));
}

// Replaces the pad's text with the file's, dropping what the pad held.
void CLintrelDlg::ReloadFile() {
    if (!filePad || closing) return;
    KPadFileText text;
    textBox.StyleAfter([this, &text] { text = filePad->Open(textBoxAdapter, pad, &config, true); });
    // When the file cannot be used, conflict and the pause remain, so the next SavePad asks again
    // instead of writing over the file.
    if (!text.Usable()) {
        bar->ShowMessage(Decoded(PadFileProblem(text, filePad->RealPath())), false);
        return;
    }
    conflict = false;
    fileSaver->Pause(false);
    textBox.document()->setModified(false);
    bar->Dismiss();
    saveFailedShown = false;
    // RestoreVariables does nothing unless this flag is set, and the Painted connection that calls
    // it at start-up fires only once, so a reload sets the flag and calls it directly.
    variablesPending = true;
    RestoreVariables();
    WatchFile();
}

void CLintrelDlg::KeepMineAsCopy() {
    if (!filePad || closing) return;
    // Taken before the move, since FilePath gives the copy's path afterwards and the message names
    // both files.
    const QString theirs = FilePath();
    const QString copy = CopyPathBeside(theirs);
    if (!MoveFileTo(copy)) return;
    saveFailedShown = false;
    bar->ShowMessage(tr("The pad's text was saved as %1; %2 stays as the other program wrote it.")
                         .arg(copy, theirs),
                     false);
}

// Saves without asking anything, trying places in turn: the pad's own file, then a copy beside it
// if another program changed that file, and finally a new file in the unsaved folder. It stops at
// the first that succeeds. A file pad with nothing unsaved, or an untitled one without text,
// writes nothing. Messages go to the system log, as nobody may be at the window.
void CLintrelDlg::KeepTextWithoutUser() {
    if (!filePad) return;
    auto say = [](const std::string& text) { LogSystemError(("lintrel: " + text).c_str()); };
    if (!filePad->RealPath().empty()) {
        if (!filePad->Unsaved(textBoxAdapter)) return;
        const KSaveOutcome outcome = fileSaver->SaveNow();
        if (outcome.Ok()) return;
        if (outcome.error == kChangedOnDisk) {
            const QString copy = CopyPathBeside(FilePath());
            filePad->MoveTo(Encoded(copy));
            if (fileSaver->SaveNow(true).Ok()) {
                say(outcome.location +
                    " was changed by another program; the pad's text was "
                    "saved as " +
                    Encoded(copy));
                return;
            }
        }
        say("the pad could not be saved: " + outcome.location + ": " +
            PadSaveErrorText(outcome.error));
    } else if (!HasText()) {
        return;
    }
    // Reached by an untitled pad with text and by a file pad whose saves above failed.
    const QString kept = UnsavedPadPath();
    filePad->MoveTo(Encoded(kept));
    const KSaveOutcome outcome = fileSaver->SaveNow(true);
    if (outcome.Ok()) {
        say("the pad's text was kept as " + outcome.location);
    } else {
        say("the pad's text could not be kept: " + outcome.location + ": " +
            PadSaveErrorText(outcome.error));
    }
}

QString RealPathOf(const QString& path) {
    return Decoded(RealFilePath(Encoded(path).c_str()));
}

// Numbers the copies until a name is free: for notes.old.lintrel the stem is notes.old and the
// suffix .lintrel, so the first try is notes.old (copy).lintrel and the second notes.old (copy
// 2).lintrel. A name without a suffix gets none.
QString CopyPathBeside(const QString& path) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.dir().filePath(info.completeBaseName());
    for (int n = 1;; ++n) {
        const QString name =
            stem + (n == 1 ? QStringLiteral(" (copy)") : QStringLiteral(" (copy %1)").arg(n)) +
            suffix;
        // exists follows symbolic links, so a link whose target is gone looks like a free name;
        // the second test keeps such a link from being chosen and written through.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) return name;
    }
}

QString UnsavedPadPath() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME is ignored in favour of .local/share in the home
    // folder; a relative one would depend on the directory the program was started from.
    if (!data.startsWith(QLatin1Char('/')))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = data + QStringLiteral("/lintrel/unsaved");
    MakeDirectories(Encoded(folder).c_str());
    // The stamp is fixed before the loop and counts whole seconds, so several pads kept in the
    // same second share it and are told apart by -2, -3 and so on.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString name = folder + QStringLiteral("/Untitled-") + stamp +
                             (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) +
                             QLatin1String(kPadFileExtension);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) return name;
    }
}

KUnsavedChoice AskAboutUnsaved(QWidget* parent) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Lintrel II"));
    box.setText(QStringLiteral("Save the untitled pad before closing it?"));
    box.setInformativeText(QStringLiteral("Its text is in no file yet."));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Whatever is neither Save nor Discard counts as Cancel, including Escape and a box that
    // CloseOnSignal takes away, so no text is dropped without an explicit answer.
    switch (box.exec()) {
        case QMessageBox::Save:
            return KUnsavedChoice::Save;
        case QMessageBox::Discard:
            return KUnsavedChoice::Discard;
        default:
            return KUnsavedChoice::Cancel;
    }
}

// Must run before the window is used. Returns false only when a file pad's file could not be read;
// opened is then still false, and openProblem holds the reason.
bool CLintrelDlg::OnInitDialog() {
    interpreter.RegisterBuiltins();
    RegisterPadFunctions(interpreter);
    // The menu's choices, each as its row says, taken from the settings now.
    for (const KChoiceRow& row : ChoiceRows()) {
        const KChoice choice = row.choice;
        QAction* action = AddChoice(textBox, config, choice, [this, choice](bool on) {
            // The first two choices alter how the interpreter reads or computes a line, so the
            // editor's view of the language and the preview are both refreshed.
            switch (choice) {
                case KChoice::UsualPrecedence:
                case KChoice::PreciseNumbers:
                    ApplyChoice(interpreter, choice, on);
                    textBox.LanguageChanged();
                    textBox.PreviewChanged();
                    break;
                case KChoice::ResultPreview:
                    preview.TurnOn(on);
                    break;
                case KChoice::Hints:
                    ShowHints(on);
                    break;
            }
        });
        // Connected after AddChoice has returned, so what that call sets from the stored settings
        // is not taken for a change by the user and is neither saved nor announced.
        connect(action, &QAction::toggled, this, [this, choice](bool on) {
            autosave.SettingChanged();
            emit ChoiceChanged(choice, on);
        });
        choiceActions.emplace_back(choice, action);
    }
    assist.SetLines(&textBoxAdapter);
    setWindowIcon(icon);
    // The zoom comes before the text, which is then laid out once.
    if (const int stored = StoredFontSize(config); stored != 0) {
        textBox.SetFontSize(stored);
        if (textBox.FontSize() != stored)  // brought into range: kept so
            StoreFontSize(config, textBox.FontSize(), textBox.DesktopFontSize());
    }
    KKeptFile kept;
    if (filePad) {
        if (!OpenPadFile()) return false;
    } else {
        textBox.StyleAfter([this, &kept] {
            // The window is placed (and, hidden, laid out at once: KQtWindowFrame) before the text
            // arrives, with room for the scroll bar that a long text brings, so that the text is
            // laid out once, at the window's size.
            const Qt::ScrollBarPolicy policy = textBox.verticalScrollBarPolicy();
            if (policy == Qt::ScrollBarAsNeeded)
                textBox.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            kept = saver.Restore();
            textBox.setVerticalScrollBarPolicy(policy);
        });
    }
    // The variables the text's typed lines set come back once the window has shown itself
    // (a long pad takes a moment), or at once when the user acts first.
    variablesPending = true;
    // Queued, so that the work runs from the event loop and not inside the emission that reports
    // the paint. Single-shot, because later paints have nothing left to restore.
    connect(&textBox, &KPadEditor::Painted, this, &CLintrelDlg::RestoreVariables,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Both need the filter: in a Qt scroll area keys go to the widget itself, while mouse presses,
    // drops and context menus arrive at its viewport.
    textBox.installEventFilter(this);
    textBox.viewport()->installEventFilter(this);
    // Reading a long pad's settings and handing its text over leaves megabytes of freed
    // buffers in the heap; they go back to the system rather than stay resident.
    malloc_trim(0);
    // From here on resizes, moves and state changes are taken as the user's. Set any earlier, the
    // sizes passed through during set-up would be stored as the window's rectangle.
    opened = true;
    autosave.Start();
    TellKeptFile(kept);
    // What could be read of a file kept aside now stands at its place.
    if (kept.Kept() && !filePad) saver.Autosave();
    textBox.setFocus();
    return true;
}

void CLintrelDlg::TellKeptFile(const KKeptFile& kept) {
    const QString location = QFile::decodeName(kept.location.c_str());
    if (kept.Kept()) {
        bar->ShowMessage(tr("Lintrel could not read all of its settings file, so it kept the "
                            "file as it was: %1\nThe pad shows what could be read.")
                             .arg(QFile::decodeName(kept.keptAs.c_str())),
                         false);
    } else if (kept.Failed()) {
        bar->ShowMessage(
            tr("Lintrel could not read all of its settings file %1, and could not "
               "keep it aside (%2). The pad will not save over it.")
                .arg(location, QString::fromLocal8Bit(SaveErrorText(kept.error).c_str())),
            false);
    }
}

void CLintrelDlg::TellSaveFailed(const KSaveOutcome& outcome) {
    saveFailedShown = true;
    // A file changed by another program needs a decision, not another attempt, so it gets the
    // conflict question in place of the failure message.
    if (outcome.error == kChangedOnDisk && filePad) {
        ShowConflict();
        return;
    }
    bar->ShowMessage(tr("The pad could not be saved: %1: %2\nUntil a save succeeds, what you "
                        "type is kept only in this window.")
                         .arg(QFile::decodeName(outcome.location.c_str()),
                              QString::fromLocal8Bit(PadSaveErrorText(outcome.error).c_str())),
                     true);
}

void CLintrelDlg::TellSaved() {
    // Autosave reports each success here. Without this test a successful save would also dismiss
    // messages that have nothing to do with saving, such as the one about a settings file kept
    // aside.
    if (!saveFailedShown) return;
    saveFailedShown = false;
    bar->Dismiss();
}

void CLintrelDlg::RetrySave() {
    if (!opened || closing) return;
    // SavePad and RetrySave call each other, but on opposite sides of the filePad test, so each
    // call goes one step and does not loop.
    if (filePad) {
        SavePad();
        return;
    }
    const KSaveOutcome outcome = saver.SaveNow();
    if (outcome.Ok()) {
        TellSaved();
    } else {
        TellSaveFailed(outcome);
    }
}

QString CLintrelDlg::BarMessage() const {
    return bar->Message();
}

// For an exit that has not gone through SaveAndClose; once closing is set, the text has already
// been dealt with and must not be stored again.
void CLintrelDlg::StoreBeforeExit() {
    if (!opened || closing) return;
    autosave.Stop();
    if (filePad) {
        KeepTextWithoutUser();
        return;
    }
    saver.StoreState();
}

int CLintrelDlg::DoModal() {
    OnInitDialog();
    return exec();
}

// The answer is read from the button clicked, as the discard button is a custom one without a
// standard code. Anything but the first two buttons counts as Cancel.
KFailedSaveChoice AskAboutFailedSave(QWidget* parent, const KSaveOutcome& outcome) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Lintrel II"));
    box.setText(QStringLiteral("The pad could not be saved."));
    box.setInformativeText(QStringLiteral("Its settings file could not be written:\n%1\n\n%2")
                               .arg(QString::fromStdString(outcome.location),
                                    QString::fromLocal8Bit(SaveErrorText(outcome.error).c_str())));
    QPushButton* retry = box.addButton(QMessageBox::Retry);
    QPushButton* discard =
        box.addButton(QStringLiteral("Close without saving"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(retry);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == retry) return KFailedSaveChoice::Retry;
    if (box.clickedButton() == discard) return KFailedSaveChoice::CloseWithoutSaving;
    return KFailedSaveChoice::Cancel;
}

// Returns true once the window is closed and false if it stays open. Autosave is stopped first, so
// it does not write while the last save or a question is under way, and each way out that keeps
// the window open starts it again. When not interactive it asks nothing and closes whether or not
// the save succeeded.
bool CLintrelDlg::SaveAndClose(bool interactive) {
    if (closing) return true;
    if (opened && filePad) {
        autosave.Stop();
        const bool untitled = filePad->RealPath().empty();
        if (!interactive) {
            KeepTextWithoutUser();
        } else if (untitled && HasText()) {
            asking = true;
            const KUnsavedChoice choice = AskAboutUnsaved(this);
            asking = false;
            // The box runs its own event loop, so a signal can arrive while it is open. A box
            // taken away by CloseOnSignal reads as Cancel, so this test has to come before the
            // choice is looked at.
            if (signalled) {
                KeepTextWithoutUser();
            } else if (choice == KUnsavedChoice::Cancel ||
                       (choice == KUnsavedChoice::Save && !SavePadAs())) {
                autosave.Start();
                return false;
            }
        } else if (!untitled && filePad->Unsaved(textBoxAdapter)) {
            // Retry has no branch of its own: it falls to the end of the body and the loop saves
            // again. A file pad with nothing unsaved does not get here and closes without a
            // question.
            for (KSaveOutcome outcome = fileSaver->SaveNow(); !outcome.Ok();
                 outcome = fileSaver->SaveNow()) {
                if (signalled) {
                    KeepTextWithoutUser();
                    break;
                }
                if (outcome.error == kChangedOnDisk) {
                    // Neither text is lost: the pad's goes to a copy beside the other's.
                    KeepMineAsCopy();
                    // KeepMineAsCopy clears both flags when the copy was written, and the close
                    // goes on. If one is set, the copy failed and its message is on the bar, so
                    // the window stays open to show it.
                    if (!conflict && !saveFailedShown) break;
                    autosave.Start();
                    return false;
                }
                asking = true;
                const KFailedSaveChoice choice = AskAboutFailedSave(this, outcome);
                asking = false;
                if (choice == KFailedSaveChoice::Cancel) {
                    autosave.Start();
                    return false;
                }
                if (choice == KFailedSaveChoice::CloseWithoutSaving) break;
            }
        }
        // Set only now, because SavePadAs and KeepMineAsCopy, which a close may need above, refuse
        // to run once it is set. The base class's reject is named explicitly, since this class's
        // own would come back here.
        closing = true;
        QDialog::reject();
        return true;
    }
    if (opened) {
        autosave.Stop();
        for (KSaveOutcome outcome = saver.SaveNow(); !outcome.Ok(); outcome = saver.SaveNow()) {
            if (!interactive) {
                const std::string text =
                    "lintrel: the pad could not be saved: " + outcome.Describe();
                LogSystemError(text.c_str());
                config.DiscardChanges();  // said once; exit does not try again
                break;
            }
            asking = true;
            const KFailedSaveChoice choice = AskAboutFailedSave(this, outcome);
            asking = false;
            if (signalled) {
                // Going round again makes one more attempt to save; if that fails too, the branch
                // for a close without a user logs it and ends the loop.
                interactive = false;  // a signal came while the user was asked
                continue;
            }
            if (choice == KFailedSaveChoice::Cancel) {
                autosave.Start();
                return false;
            }
            if (choice == KFailedSaveChoice::CloseWithoutSaving) {
                config.DiscardChanges();
                break;
            }
        }
    }
    closing = true;
    QDialog::reject();
    return true;
}

// signalled is set before the box is taken away, so that it is already true when the box's exec
// returns. findChild finds the box because both questions are created with this window as their
// parent.
void CLintrelDlg::CloseOnSignal() {
    signalled = true;
    if (asking) {
        // The close that asks the user goes on without one: its box is taken away.
        if (auto* box = findChild<QMessageBox*>()) box->reject();
        return;
    }
    SaveAndClose(false);
}

void CLintrelDlg::RaisePad() {
    if (closing) return;
    // Only the minimised bit is cleared, so a pad that was maximised before it was minimised comes
    // back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// Qt sends Escape and the title bar's close button here, so both pass through the saving and the
// questions instead of just hiding the window.
void CLintrelDlg::reject() {
    SaveAndClose();
}

// Left empty on purpose of effect: QDialog's own accept would close the window past SaveAndClose,
// without a save.
void CLintrelDlg::accept() {}

void CLintrelDlg::ShowHints(bool on) {
    textBox.ShowHints(on);
    textBox.PreviewChanged();  // the preview shows the caret line's hint
    if (!on) {
        pad.UseHints(nullptr);
        return;
    }
    // A line too long to explain in the window is too long to hint at (the hint reads it
    // three times more).
    pad.UseHints([this](std::string_view line, KResultBlock& above) {
        // An empty string stands for no hint. The limit itself is still allowed: only a line
        // longer than kWindowExplainLimit bytes is left out.
        if (line.size() > kWindowExplainLimit) return std::string();
        return hintMaker.For(line, &above).text;
    });
}

// Does its work once for each text loaded, whichever comes first of the first paint, a user's
// action and an evaluation. The flag is cleared before the work, so a call arriving during it
// returns at once.
void CLintrelDlg::RestoreVariables() {
    if (!variablesPending) return;
    variablesPending = false;
    // A pad file's marks the settings did not hold come first: a long file shows before its
    // lines are evaluated.
    if (filePad) filePad->WorkOutMarks();
    pad.RestoreVariables();
    textBox.PreviewChanged();      // the preview reads them
    textBox.viewport()->update();  // and the hints they brought
}

bool CLintrelDlg::eventFilter(QObject* watched, QEvent* event) {
    // What could change the text or evaluate a line finds the variables there.
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::MouseButtonPress:
        case QEvent::ContextMenu:
            // The restore runs before the editor sees the event, which is then passed on as usual.
            // After the first time it costs only the test of the flag.
            RestoreVariables();
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void CLintrelDlg::Evaluate() {
    // The line may use variables that lines above it set in an earlier session, so they have to be
    // back before it is evaluated. The event filter covers keys and clicks, but Evaluate can also
    // be reached by the signal alone.
    RestoreVariables();
    textBoxAdapter.RunAsOneStep([this] { pad.OnEnter(); });
    textBox.PreviewChanged();  // the variables changed
    autosave.SaveAfterEnter();
}

void CLintrelDlg::Recalculate() {
    variablesPending = false;              // F5 computes them anyway
    if (filePad) filePad->WorkOutMarks();  // but reads the marks
    // Results come and go above the caret's line: the line stays where it shows.
    textBox.KeepCaretRow([this] { textBoxAdapter.RunAsOneStep([this] { pad.Recalculate(); }); });
    textBox.PreviewChanged();
    autosave.SaveAfterEnter();
}

void CLintrelDlg::CopyResult() {
    KString text;
    // Without a result to copy, the clipboard keeps what it held.
    if (!pad.LastResultText(text)) return;
    const QString copied = QString::fromUtf8(text.CStr(), text.Length());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(copied, QClipboard::Clipboard);
    // Platforms with a selection clipboard, such as X11, paste it with the middle mouse button;
    // elsewhere it does not exist and is skipped.
    if (clipboard->supportsSelection()) clipboard->setText(copied, QClipboard::Selection);
}

void CLintrelDlg::FitTextBox() {
    // The text fills the client area, below the bar while one shows.
    int barHeight = 0;
    // isHidden, not isVisible: a child of a window that is not yet on screen is never visible, and
    // a message from OnInitDialog must already have its room then.
    if (!bar->isHidden()) {
        // Where the bar wraps its text, its height depends on the width, so a narrower window can
        // need a taller bar; this is worked out anew on each resize.
        barHeight =
            bar->hasHeightForWidth() ? bar->heightForWidth(width()) : bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), barHeight);
    }
    // In a window 300 high with a bar of 40, the text starts at 40 and is 260 high. A bar taller
    // than the window would give a negative height, which is held at 0.
    textBox.setGeometry(0, barHeight, width(), std::max(height() - barHeight, 0));
}

void CLintrelDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitTextBox();
    if (!opened) return;
    frame.SettleFrame();
    StoreWindow();
}

void CLintrelDlg::StoreWindow() {
    if (filePad) return;  // the settings pad's rectangle is its own
    StoreWindowState(frame, config);
}

void CLintrelDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Coming back to the window is a second occasion to notice a changed file, for changes the
    // disk watch did not report.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) CheckFileOnDisk();
    if (opened && event->type() == QEvent::WindowStateChange) StoreWindow();
}

void CLintrelDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (opened) frame.SettleFrame();
}

void CLintrelDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitTextBox();
    // The platform reports the frame only once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        if (opened) frame.SettleFrame();
    });
}
