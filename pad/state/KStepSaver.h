// KStepSaver: what the window's autosave drives, whatever the pad is kept in (the settings
// file, a pad file): a save taken in steps, with the user interface running between them, and
// the news of each save's outcome once its file was written or refused.
#pragma once

#include <functional>
#include <optional>

#include "config/SettingsWrite.h"

class KStepSaver {
public:
    virtual ~KStepSaver() = default;
    // One step of an autosave, storing up to maxLines lines; true when the autosave is done.
    virtual bool AutosaveStep(int maxLines) = 0;
    // The outcome of the latest autosave written since the last call, when one was.
    virtual std::optional<KSaveOutcome> TakeAutosaveOutcome() = 0;
    // watcher is called (on any thread) when an outcome is there to be taken; an empty one
    // stops the calls.
    virtual void WatchAutosaves(std::function<void()> watcher) = 0;
};
