#include "pad/qt/editor/KPadKeys.h"

#include <QKeyEvent>

namespace {

struct KPadKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    KPadCommand command;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Enter is Key_Return on the main keyboard, Key_Enter on the keypad. Ctrl+plus comes with
// Shift on keyboards where plus is shifted, and Ctrl+= is the same key unshifted.
const KPadKey kPadKeys[] = {
    {Qt::Key_Return, kNone, KPadCommand::Evaluate},
    {Qt::Key_Enter, kNone, KPadCommand::Evaluate},
    {Qt::Key_Return, kShift, KPadCommand::Evaluate},
    {Qt::Key_Enter, kShift, KPadCommand::Evaluate},
    {Qt::Key_Return, kCtrl, KPadCommand::LineBreak},
    {Qt::Key_Enter, kCtrl, KPadCommand::LineBreak},
    {Qt::Key_R, kCtrl, KPadCommand::CopyResult},
    {Qt::Key_Plus, kCtrl, KPadCommand::ZoomIn},
    {Qt::Key_Plus, kCtrlShift, KPadCommand::ZoomIn},
    {Qt::Key_Equal, kCtrl, KPadCommand::ZoomIn},
    {Qt::Key_Minus, kCtrl, KPadCommand::ZoomOut},
    {Qt::Key_0, kCtrl, KPadCommand::ZoomReset},
    {Qt::Key_Z, kCtrl, KPadCommand::Undo},
    {Qt::Key_Z, kCtrlShift, KPadCommand::Redo},
    {Qt::Key_Y, kCtrl, KPadCommand::Redo},
    {Qt::Key_F5, kNone, KPadCommand::Recalculate},
    // Help with the language.
    {Qt::Key_F2, kNone, KPadCommand::Explain},
    {Qt::Key_F2, kShift, KPadCommand::ExplainProgram},
    {Qt::Key_Space, kCtrl, KPadCommand::Complete},
    {Qt::Key_F1, kNone, KPadCommand::Reference},
    {Qt::Key_N, kCtrl, KPadCommand::NewPad},
    {Qt::Key_O, kCtrl, KPadCommand::OpenPad},
    {Qt::Key_S, kCtrl, KPadCommand::SavePad},
    {Qt::Key_S, kCtrlShift, KPadCommand::SavePadAs},
};

}  // namespace

std::optional<KPadCommand> PadCommandFor(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    for (const KPadKey& row : kPadKeys)
        if (key.key() == row.key && modifiers == row.modifiers) return row.command;
    // Any other Enter (with Alt, Meta, Ctrl+Shift, ...) would make the editor break the line,
    // Shift+Enter even inside it.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return KPadCommand::Swallow;
    return std::nullopt;
}

QKeySequence PadShortcutFor(KPadCommand command) {
    for (const KPadKey& row : kPadKeys)
        if (row.command == command) return QKeySequence(row.key | row.modifiers);
    return QKeySequence();
}
