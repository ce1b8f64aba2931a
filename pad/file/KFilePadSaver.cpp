#include "pad/file/KFilePadSaver.h"

#include "config/KConfig.h"

KSaveOutcome KFilePadSaver::SaveNow(bool overwriteChanged) {
    KSaveOutcome result = file.Save(box, &config, overwriteChanged);
    if (result.Ok()) {
        config.SaveLayerInBackground(KConfig::kUserLayer);
        if (saved) saved();
    }
    return result;
}

bool KFilePadSaver::AutosaveStep(int /*maxLines*/) {
    // A pad whose text is its file's is left alone: an untouched pad of a missing file makes none.
    if (paused || file.RealPath().empty() || !file.Unsaved(box)) return true;
    outcome = SaveNow();
    if (watcher) watcher();
    return true;
}

std::optional<KSaveOutcome> KFilePadSaver::TakeAutosaveOutcome() {
    std::optional<KSaveOutcome> taken;
    taken.swap(outcome);
    return taken;
}

void KFilePadSaver::WatchAutosaves(std::function<void()> watcher) {
    this->watcher = std::move(watcher);
}
