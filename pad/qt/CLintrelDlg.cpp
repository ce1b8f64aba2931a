#include "pad/qt/CLintrelDlg.h"

#include <QKeyEvent>
#include <QTimer>

#include "pad/PadFunctions.h"
#include "pad/PadState.h"

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool IsEnterKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

QIcon LintrelIcon() {
    QIcon icon;
    for (int size : kIconSizes) {
        icon.addFile(QStringLiteral(":/lintrel/%1x%1/apps/lintrel.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

CLintrelDlg::CLintrelDlg(KConfig& config) : config(config), textBox(this), icon(LintrelIcon()) {
    setWindowTitle(QStringLiteral("Lintrel II"));
    // A normal application window, so that it gets its own taskbar entry and the minimise and
    // maximise buttons that a dialog would lack.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    textBox.setLineWrapMode(QPlainTextEdit::NoWrap);
    textBox.setFrameShape(QFrame::NoFrame);
    textBox.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textBox.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textBox.installEventFilter(this);
}

bool CLintrelDlg::OnInitDialog() {
    interpreter.RegisterBuiltins();
    RegisterPadFunctions(interpreter);
    setWindowIcon(icon);
    RestorePadState(textBoxAdapter, padWindow, config);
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
    QDialog::reject();
    if (opened) SavePadState(textBoxAdapter, padWindow, config);
}

void CLintrelDlg::reject() {
    SaveAndClose();
}

void CLintrelDlg::accept() {}

bool CLintrelDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &textBox || event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!IsEnterKey(key)) return false;
    // Enter and Shift+Enter evaluate; the editor must not see either, since it would add a
    // line break of its own (Shift+Enter even one inside the line). With Ctrl, Alt or Meta
    // the key is dropped for the same reason.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) pad.OnEnter();
    return true;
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
        if (opened) padWindow.SettleFrame();
    });
}
