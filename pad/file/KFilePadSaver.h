// KFilePadSaver: the autosave of a pad file. A step saves the whole file at once (a pad file is
// written in one replacement, which even a long pad's takes a few milliseconds) when its text
// differs from the file's, and then the user's settings, which hold its marks, in the
// background. A pad without a name yet, or one whose file another program changed (until the
// user chose what to do about it), is not autosaved.
#pragma once

#include <functional>
#include <optional>

#include "pad/KTextBox.h"
#include "pad/file/KFilePad.h"
#include "pad/state/KStepSaver.h"

class KConfig;

class KFilePadSaver : public KStepSaver {
public:
    // Saves file from box, its marks into config; all must outlive it.
    KFilePadSaver(KFilePad& file, KTextBox& box, KConfig& config)
        : file(file), box(box), config(config) {}

    bool AutosaveStep(int maxLines) override;
    std::optional<KSaveOutcome> TakeAutosaveOutcome() override;
    void WatchAutosaves(std::function<void()> watcher) override;

    // Saves now, whatever the pause (an empty name aside); overwriteChanged writes over a file
    // another program changed.
    KSaveOutcome SaveNow(bool overwriteChanged = false);
    // No autosave while paused.
    void Pause(bool paused) { this->paused = paused; }
    bool Paused() const { return paused; }
    // Called after every save that wrote the file (or found it holding the text already).
    void OnSaved(std::function<void()> saved) { this->saved = std::move(saved); }

private:
    KFilePad& file;
    KTextBox& box;
    KConfig& config;
    bool paused = false;
    std::function<void()> saved;
    std::function<void()> watcher;
    std::optional<KSaveOutcome> outcome;
};
