// The pad's context-menu choices of its language, kept in its settings (PadChoices.h): usual
// precedence and precise numbers.
#pragma once

class KConfig;
class KInterpreter;
class KPadEditor;
class QAction;

// Sets interpreter's precedence from config and adds the checkable entry "Usual Precedence
// (as in C)" to editor's context menu; toggling it switches the interpreter, stores the choice
// in config and tells the editor. All three must outlive the editor, which owns the entry.
QAction* AddUsualPrecedenceChoice(KPadEditor& editor, KInterpreter& interpreter, KConfig& config);
// The same for the entry "Precise Numbers": the interpreter's numbers.
QAction* AddPreciseNumbersChoice(KPadEditor& editor, KInterpreter& interpreter, KConfig& config);
