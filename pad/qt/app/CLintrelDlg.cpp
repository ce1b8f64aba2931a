#include "pad/qt/app/CLintrelDlg.h"

#include <malloc.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <string>

#include "pad/PadFunctions.h"
#include "pad/help/Explain.h"
#include "pad/help/Hints.h"
#include "pad/qt/app/AppIcon.h"
#include "pad/qt/app/KChoiceAction.h"
#include "pad/state/PadChoices.h"
#include "pad/state/PadState.h"
#include "support/Log.h"

CLintrelDlg::CLintrelDlg(KConfig& config)
    : config(config),
      textBox(this, interpreter),
      // The program's icon when it has one, made once for every window.
      icon(QGuiApplication::windowIcon().isNull() ? LintrelIcon() : QGuiApplication::windowIcon()),
      bar(new KMessageBar(this)) {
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
}

bool CLintrelDlg::OnInitDialog() {
    interpreter.RegisterBuiltins();
    RegisterPadFunctions(interpreter);
    // The menu's choices, each as its row says, taken from the settings now.
    for (const KChoiceRow& row : ChoiceRows()) {
        const KChoice choice = row.choice;
        QAction* action = AddChoice(textBox, config, choice, [this, choice](bool on) {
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
        connect(action, &QAction::toggled, this, [this] { autosave.SettingChanged(); });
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
    textBox.StyleAfter([this, &kept] {
        // The window is placed (and, hidden, laid out at once: KQtPadWindow) before the text
        // arrives, with room for the scroll bar that a long text brings, so that the text is
        // laid out once, at the window's size.
        const Qt::ScrollBarPolicy policy = textBox.verticalScrollBarPolicy();
        if (policy == Qt::ScrollBarAsNeeded)
            textBox.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        kept = saver.Restore();
        textBox.setVerticalScrollBarPolicy(policy);
    });
    // The variables the text's typed lines set come back once the window has shown itself
    // (a long pad takes a moment), or at once when the user acts first.
    variablesPending = true;
    connect(&textBox, &KPadEditor::Painted, this, &CLintrelDlg::RestoreVariables,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    textBox.installEventFilter(this);
    textBox.viewport()->installEventFilter(this);
    // Reading a long pad's settings and handing its text over leaves megabytes of freed
    // buffers in the heap; they go back to the system rather than stay resident.
    malloc_trim(0);
    opened = true;
    autosave.Start();
    TellKeptFile(kept);
    // What could be read of a file kept aside now stands at its place.
    if (kept.Kept()) saver.Autosave();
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
    bar->ShowMessage(tr("The pad could not be saved: %1: %2\nUntil a save succeeds, what you "
                        "type is kept only in this window.")
                         .arg(QFile::decodeName(outcome.location.c_str()),
                              QString::fromLocal8Bit(SaveErrorText(outcome.error).c_str())),
                     true);
}

void CLintrelDlg::TellSaved() {
    if (!saveFailedShown) return;
    saveFailedShown = false;
    bar->Dismiss();
}

void CLintrelDlg::RetrySave() {
    if (!opened || closing) return;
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

void CLintrelDlg::StoreBeforeExit() {
    if (!opened || closing) return;
    autosave.Stop();
    saver.StoreState();
}

int CLintrelDlg::DoModal() {
    OnInitDialog();
    return exec();
}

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

bool CLintrelDlg::SaveAndClose(bool interactive) {
    if (closing) return true;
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
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void CLintrelDlg::reject() {
    SaveAndClose();
}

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
        if (line.size() > kWindowExplainLimit) return std::string();
        return hintMaker.For(line, &above).text;
    });
}

void CLintrelDlg::RestoreVariables() {
    if (!variablesPending) return;
    variablesPending = false;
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
            RestoreVariables();
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void CLintrelDlg::Evaluate() {
    RestoreVariables();
    textBoxAdapter.RunAsOneStep([this] { pad.OnEnter(); });
    textBox.PreviewChanged();  // the variables changed
    autosave.SaveAfterEnter();
}

void CLintrelDlg::Recalculate() {
    variablesPending = false;  // F5 computes them anyway
    // Results come and go above the caret's line: the line stays where it shows.
    textBox.KeepCaretRow([this] { textBoxAdapter.RunAsOneStep([this] { pad.Recalculate(); }); });
    textBox.PreviewChanged();
    autosave.SaveAfterEnter();
}

void CLintrelDlg::CopyResult() {
    KString text;
    if (!pad.LastResultText(text)) return;
    const QString copied = QString::fromUtf8(text.CStr(), text.Length());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(copied, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) clipboard->setText(copied, QClipboard::Selection);
}

void CLintrelDlg::FitTextBox() {
    // The text fills the client area, below the bar while one shows.
    int barHeight = 0;
    if (!bar->isHidden()) {
        barHeight =
            bar->hasHeightForWidth() ? bar->heightForWidth(width()) : bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), barHeight);
    }
    textBox.setGeometry(0, barHeight, width(), std::max(height() - barHeight, 0));
}

void CLintrelDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitTextBox();
    if (!opened) return;
    padWindow.SettleFrame();
    StoreWindow();
}

void CLintrelDlg::StoreWindow() {
    StoreWindowState(padWindow, config);
}

void CLintrelDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (opened && event->type() == QEvent::WindowStateChange) StoreWindow();
}

void CLintrelDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (opened) padWindow.SettleFrame();
}

void CLintrelDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitTextBox();
    // The platform reports the frame only once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        if (opened) padWindow.SettleFrame();
    });
}
