// KPadSaver: when the pad's state reaches its settings file. The pad saves while the user
// works, not only when it closes, so that a killed process, a lost display or a power cut
// loses at most the last seconds of typing: the window's adapter calls Autosave after each
// Enter, a short while after the last edit and when the window loses the focus, and SaveNow
// when the pad closes.
//
// An autosave stores only the lines edited since the last save (KTextBox::TakeEditedLines)
// and leaves the file to the store's background writer. In a long pad an edit near the top
// moves every later line to another key, so an autosave can be taken in steps
// (AutosaveStep), each storing a bounded number of lines, and the user interface runs
// between them; edits made meanwhile join the lines still to be stored. SaveNow stores
// everything and writes the user's layer before it returns, telling what failed. Either way
// the whole user layer is written, whatever other part of the pad set in it. While an
// autosave has lines left to store, the store is told that its user layer is not whole
// (KConfig::BeginChange), so nothing writes it until the last step.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/SettingsWrite.h"
#include "pad/KTextBox.h"
#include "pad/state/KStepSaver.h"
#include "pad/state/KWindowFrame.h"

class KConfig;

// The pad's settings file when it was not wholly the pad's own (damaged, or another
// program's): where it was, where it is kept now (empty when there was nothing to keep, or it
// could not be moved), and the errno when it could not be moved.
struct KKeptFile {
    std::string location;
    std::string keptAs;
    int error = 0;

    bool Kept() const { return !keptAs.empty(); }
    bool Failed() const { return error != 0; }
};

class KPadSaver : public KStepSaver {
public:
    // Works on the pad's box, window and store, which must outlive it.
    KPadSaver(KTextBox& textBox, KWindowFrame& window, KConfig& config)
        : textBox(textBox), window(window), config(config) {}

    // Restores the pad's state (RestorePadState) and takes the box's text as saved. A settings
    // file that was not wholly the pad's own is then moved aside (KConfig::KeepDamagedFile),
    // and the pad's state is to be saved at once; says where it went.
    KKeptFile Restore();
    // Stores up to maxLines of the lines still to be stored (a call that stores lines with
    // maxLines below INT_MAX stores nothing else); when none is left, stores the rectangle,
    // selection, line count and marks instead. Returns true when the store holds the pad's
    // whole state.
    bool StoreSome(int maxLines);
    // Stores the whole state (every line still to be stored) in the store.
    void StoreState();
    // One step of an autosave: StoreSome; once the store held the whole state at the start of
    // a step, the user's layer goes to its file in the background in that step. So the lines,
    // the rest of the state and the layer's text each take steps of their own. Returns true
    // when the autosave is done.
    bool AutosaveStep(int maxLines) override;
    // A whole autosave in one go.
    void Autosave();
    // StoreState, then the user's layer is written now, after any background write.
    KSaveOutcome SaveNow();
    // The outcome of the latest autosave written since the last call, when one was
    // (KConfig::TakeBackgroundSaves).
    std::optional<KSaveOutcome> TakeAutosaveOutcome() override;
    // watcher is called (on any thread) when an autosave's outcome is there to be taken
    // (KConfig::SetBackgroundSaveWatcher); an empty one stops the calls.
    void WatchAutosaves(std::function<void()> watcher) override;

private:
    void TakeEdits();

    KTextBox& textBox;
    KWindowFrame& window;
    KConfig& config;
    int storedLines = -1;  // the line count the store holds for the box; -1: unknown
    // Lines still to be stored: from dirtyFrom on, except the last dirtyTail lines (which
    // are known to be stored only while the count is storedLines).
    int dirtyFrom = 0;
    int dirtyTail = 0;
    // The store holds the whole state with no edit since (the marks and line keys of the text
    // change only with it), so storing it again needs only the selection and the window.
    bool wholeStored = false;
};
