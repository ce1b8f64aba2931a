/*
 * Ties a checkable menu entry to the result preview: the stored choice sets both at start, and
 * each later toggle changes the preview, then the settings.
 */
#include "pad/qt/app/KPreviewAction.h"

#include <QAction>

#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/help/KResultPreview.h"
#include "pad/state/PadChoices.h"

QAction* AddResultPreviewChoice(KPadEditor& editor, KResultPreview& preview, KConfig& config) {
    auto* action = new QAction(QObject::tr("Result Previe&w"), &editor);
    action->setObjectName(QStringLiteral("resultPreviewAction"));
    action->setCheckable(true);
    const bool on = StoredResultPreview(config);
    preview.TurnOn(on);
    // Set before the connect below, so the restored state is not stored again.
    action->setChecked(on);
    action->setToolTip(QObject::tr("Show faintly what the caret's line would give"));
    QObject::connect(action, &QAction::toggled, &editor, [&preview, &config](bool turnOn) {
        preview.TurnOn(turnOn);
        StoreResultPreview(config, turnOn);
    });
    editor.AddMenuAction(action);
    return action;
}
