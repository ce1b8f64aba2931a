/*
 * Builds a checkable menu entry from the choice's table row, applies its stored state at once, and
 * from then on passes each toggle first to apply and then to config.
 */
#include "pad/qt/app/KChoiceAction.h"

#include <QAction>
#include <utility>

#include "pad/qt/editor/KPadEditor.h"

QAction* AddChoice(KPadEditor& editor, KConfig& config, KChoice choice,
                   std::function<void(bool on)> apply) {
    const KChoiceRow& row = RowOf(choice);
    auto* action = new QAction(QObject::tr(row.label), &editor);
    action->setObjectName(QString::fromUtf8(row.objectName));
    action->setCheckable(true);
    action->setToolTip(QObject::tr(row.tip));
    const bool on = StoredChoice(config, choice);
    apply(on);
    // Set before toggled is connected, so restoring a stored choice neither runs apply twice nor
    // stores it again.
    action->setChecked(on);
    QObject::connect(action, &QAction::toggled, &editor,
                     [&config, choice, apply = std::move(apply)](bool turnOn) {
                         apply(turnOn);
                         StoreChoice(config, choice, turnOn);
                     });
    editor.AddMenuAction(action);
    return action;
}
