/*
 * Passes the editor's requests on to the pad and keeps the stored window state in step with the
 * window. OnInitDialog registers the functions first, then restores the saved state, and only then
 * sets opened. The resize, move and show handlers test that flag before they touch padWindow, so
 * events during the set-up store nothing from here. Closing goes through SaveAndClose, whichever
 * way it was asked for.
 */
#include "pad/qt/CLintrelDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include "pad/PadFunctions.h"
#include "pad/PadState.h"
#include "pad/qt/KLanguageAction.h"

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

QIcon LintrelIcon() {
    QIcon icon;
    for (int size : kIconSizes) {
        // The one argument replaces both %1 marks, so 16 gives :/lintrel/16x16/apps/lintrel.png.
        icon.addFile(QStringLiteral(":/lintrel/%1x%1/apps/lintrel.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

CLintrelDlg::CLintrelDlg(KConfig& config)
    : config(config), textBox(this, interpreter), icon(LintrelIcon()) {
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
    connect(&textBox, &KPadEditor::CopyResultRequested, this, &CLintrelDlg::CopyResult);
}

bool CLintrelDlg::OnInitDialog() {
    interpreter.RegisterBuiltins();
    RegisterPadFunctions(interpreter);
    AddUsualPrecedenceChoice(textBox, interpreter, config);
    setWindowIcon(icon);
    textBox.StyleAfter([this] { RestorePadState(textBoxAdapter, padWindow, config); });
    textBox.RestoreZoom(config);
    // Set after the restore, so that a window closed earlier does not save an empty pad over the
    // stored one.
    opened = true;
    textBox.setFocus();
    return true;
}

int CLintrelDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CLintrelDlg::SaveAndClose() {
    if (closing) return;
    closing = true;
    // Calls the base class by name, because the override would only lead back here.
    QDialog::reject();
    if (opened) SavePadState(textBoxAdapter, padWindow, config);
}

void CLintrelDlg::reject() {
    SaveAndClose();
}

void CLintrelDlg::accept() {}

void CLintrelDlg::Evaluate() {
    textBoxAdapter.RunAsOneStep([this] { pad.OnEnter(); });
}

void CLintrelDlg::CopyResult() {
    KString text;
    // With no result to copy, the clipboard keeps what it held.
    if (!pad.LastResultText(text)) return;
    const QString copied = QString::fromUtf8(text.CStr(), text.Length());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(copied, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) clipboard->setText(copied, QClipboard::Selection);
}

void CLintrelDlg::FitTextBox() {
    textBox.setGeometry(rect());
}

void CLintrelDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitTextBox();
    if (!opened) return;
    padWindow.SettleFrame();
    StoreWindowRect(padWindow.GetWindowRect(), config);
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
        // The timer is bound to this dialog, so the call is dropped if the dialog is destroyed
        // first.
        if (opened) padWindow.SettleFrame();
    });
}
