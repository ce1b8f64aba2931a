// The pad's context-menu choice "Result Preview", kept in its settings (PadChoices.h).
#pragma once

class KConfig;
class KPadEditor;
class KResultPreview;
class QAction;

// Turns preview on or off as config says and adds the checkable entry "Result Preview" to
// editor's context menu; toggling it turns the preview on or off and stores the choice in
// config. All three must outlive the editor, which owns the entry.
QAction* AddResultPreviewChoice(KPadEditor& editor, KResultPreview& preview, KConfig& config);
