/*
 * Builds two checkable menu entries that switch the interpreter's language settings. Each function
 * restores the stored choice, shows it as the check mark and only then listens for toggles. A
 * toggle changes the interpreter and config first, then tells the editor.
 */
#include "pad/qt/app/KLanguageAction.h"

#include <QAction>

#include "pad/qt/editor/KPadEditor.h"
#include "pad/state/PadChoices.h"

QAction* AddUsualPrecedenceChoice(KPadEditor& editor, KInterpreter& interpreter, KConfig& config) {
    auto* action = new QAction(QObject::tr("U&sual Precedence (as in C)"), &editor);
    action->setObjectName(QStringLiteral("usualPrecedenceAction"));
    action->setCheckable(true);
    // Set before the connect below, so that restoring a choice does not run the handler and store
    // it again.
    action->setChecked(RestoreLanguageChoice(interpreter, config));
    action->setToolTip(QObject::tr("Group operators as C does: 8/2*2 is 8, 1e-3 is 0.001"));
    QObject::connect(action, &QAction::toggled, &editor, [&editor, &interpreter, &config](bool on) {
        ChooseUsualPrecedence(interpreter, config, on);
        editor.LanguageChanged();
    });
    editor.AddMenuAction(action);
    return action;
}

QAction* AddPreciseNumbersChoice(KPadEditor& editor, KInterpreter& interpreter, KConfig& config) {
    auto* action = new QAction(QObject::tr("Precise Nu&mbers"), &editor);
    action->setObjectName(QStringLiteral("preciseNumbersAction"));
    action->setCheckable(true);
    action->setChecked(RestoreNumbersChoice(interpreter, config));
    action->setToolTip(
        QObject::tr("Compute with decimals of 34 digits: 0.1 is one tenth, 2^64 is exact"));
    // With the editor as context the connection ends with it, so the captured editor is not used
    // afterwards.
    QObject::connect(action, &QAction::toggled, &editor, [&editor, &interpreter, &config](bool on) {
        ChoosePreciseNumbers(interpreter, config, on);
        editor.LanguageChanged();
    });
    editor.AddMenuAction(action);
    return action;
}
