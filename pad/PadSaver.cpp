// KPadSaver: storing the edited lines, and writing the user's layer now or in the background.
#include "pad/PadSaver.h"

#include <algorithm>
#include <climits>

#include "config/KConfig.h"
#include "pad/PadState.h"

void KPadSaver::Restore() {
    storedLines = RestorePadState(textBox, window, config);
    textBox.TakeEditedLines();  // what Restore put there is what the store holds
}

void KPadSaver::StoreState() {
    const KEditedLines edited = textBox.TakeEditedLines();
    const int count = textBox.LineCount();
    int first = 0, last = INT_MAX;
    if (storedLines >= 0) {
        first = edited.first;
        // Lines after an edit keep their text, but they move to other keys when the count
        // changed.
        if (count == storedLines && edited.tail != INT_MAX) last = count - edited.tail;
    }
    SavePadStateLines(textBox, window, config, first, last);
    storedLines = count;
}

void KPadSaver::Autosave() {
    StoreState();
    config.SaveLayerInBackground(KConfig::kUserLayer);
}

KSaveOutcome KPadSaver::SaveNow() {
    StoreState();
    return config.SaveLayerNow(KConfig::kUserLayer);
}
