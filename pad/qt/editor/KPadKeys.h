// KPadKeys: the pad's keyboard commands, in one table.
//
// A key press maps to at most one command; keys without one go on to the editor as usual.
// Modifiers must match exactly, the keypad's own modifier aside, so Enter and keypad Enter act
// alike. A new command is one enum value, one row here and one case in KPadEditor.
#pragma once

#include <QKeySequence>
#include <optional>

class QKeyEvent;

enum class KPadCommand {
    Evaluate,    // Enter: break the line and write its result under it
    LineBreak,   // a line break without evaluating: the line becomes a note
    Swallow,     // an Enter the pad does not use: the editor must not break the line either
    CopyResult,  // the last result to the clipboard and the X selection
    ZoomIn,
    ZoomOut,
    ZoomReset,
    Undo,
    Redo,
    Explain,         // the caret's line: how it is read and what it gives, in a popup
    ExplainProgram,  // the same with the op codes
    Complete,        // the names offered for the word at the caret
    Reference,       // the language reference window
    Recalculate,     // every typed line evaluated again, what Enter wrote brought up to date
    // Pads as files.
    NewPad,     // a new pad window, untitled until saved
    OpenPad,    // pad files chosen in the desktop's file dialog, each in a window
    SavePad,    // the pad to its file now (an untitled one asks for a name)
    SavePadAs,  // the pad to a file of another name
};

// The command of key, if any.
std::optional<KPadCommand> PadCommandFor(const QKeyEvent& key);
// The first key of command in the table, as a menu shows it beside the command's entry; an
// empty sequence for a command without a key.
QKeySequence PadShortcutFor(KPadCommand command);
