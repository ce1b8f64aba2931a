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
    if (paused || file.RealPath().empty()) return true;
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
