// KPadSaver: storing the edited lines in steps, and writing the user's layer now or in the
// background.
#include "pad/state/PadSaver.h"

#include <algorithm>
#include <climits>

#include "config/KConfig.h"
#include "pad/state/PadState.h"

KKeptFile KPadSaver::Restore() {
    storedLines = RestorePadState(textBox, window, config);
    wholeStored = false;
    textBox.TakeEditedLines();  // what Restore put there is what the store holds
    dirtyFrom = storedLines >= 0 ? INT_MAX : 0;
    dirtyTail = storedLines >= 0 ? INT_MAX : 0;
    // A file that was not wholly the pad's own is kept as it is, before anything is written
    // at its place.
    KKeptFile kept;
    kept.location = config.layers[KConfig::kUserLayer].location.CStr();
    kept.error = config.KeepDamagedFile(KConfig::kUserLayer, &kept.keptAs);
    return kept;
}

void KPadSaver::TakeEdits() {
    const KEditedLines edited = textBox.TakeEditedLines();
    if (edited.first != INT_MAX || edited.tail != INT_MAX) wholeStored = false;
    dirtyFrom = std::min(dirtyFrom, edited.first);
    dirtyTail = std::min(dirtyTail, edited.tail);
}

bool KPadSaver::StoreSome(int maxLines) {
    TakeEdits();
    const int count = textBox.LineCount();
    // While the count differs from the stored one, every line after an edit has moved to
    // another key, and the keys written now hold the lines of the moment: nothing at the end
    // is known to be stored any more.
    if (count != storedLines) dirtyTail = 0;
    const int end = count - std::min(dirtyTail, count);
    if (dirtyFrom < end) {
        const int last = end - dirtyFrom <= maxLines ? end : dirtyFrom + std::max(maxLines, 1);
        dirtyFrom += StorePadLines(textBox, config, dirtyFrom, last);
        // A step that stored lines leaves the rest of the state (whose marks take a walk over
        // every line) to the next one.
        if (dirtyFrom < end || maxLines < INT_MAX) {
            // The store holds part of the new text with the old count: not a state to write.
            config.BeginChange(KConfig::kUserLayer);
            return false;
        }
    }
    if (wholeStored && count == storedLines) {
        SavePadPlace(textBox, window, config);
    } else {
        SavePadStateLines(textBox, window, config, 0, 0);
    }
    wholeStored = true;
    config.EndChange(KConfig::kUserLayer);
    storedLines = count;
    dirtyFrom = dirtyTail = INT_MAX;
    return true;
}

void KPadSaver::StoreState() {
    while (!StoreSome(INT_MAX)) {
    }
}

bool KPadSaver::AutosaveStep(int maxLines) {
    TakeEdits();
    const int count = textBox.LineCount();
    const bool linesLeft =
        dirtyFrom < count - std::min(count == storedLines ? dirtyTail : 0, count);
    const bool wasWhole = wholeStored && !linesLeft && count == storedLines;
    if (!StoreSome(maxLines)) return false;
    if (!wasWhole) return false;  // the layer's text is made in a step of its own
    config.SaveLayerInBackground(KConfig::kUserLayer);
    return true;
}

void KPadSaver::Autosave() {
    StoreState();
    config.SaveLayerInBackground(KConfig::kUserLayer);
}

KSaveOutcome KPadSaver::SaveNow() {
    StoreState();
    return config.SaveLayerNow(KConfig::kUserLayer);
}

std::optional<KSaveOutcome> KPadSaver::TakeAutosaveOutcome() {
    return config.TakeBackgroundSaves();
}

void KPadSaver::WatchAutosaves(std::function<void()> watcher) {
    config.SetBackgroundSaveWatcher(std::move(watcher));
}
