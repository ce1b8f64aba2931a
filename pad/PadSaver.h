// KPadSaver: when the pad's state reaches its settings file. The pad saves while the user
// works, not only when it closes, so that a killed process, a lost display or a power cut
// loses at most the last seconds of typing: the window's adapter calls Autosave after each
// Enter, a short while after the last edit and when the window loses the focus, and SaveNow
// when the pad closes.
//
// An autosave stores only the lines edited since the last save (KTextBox::TakeEditedLines)
// and leaves the file to the store's background writer, so a long pad does not hold the user
// interface; SaveNow stores the same and writes the user's layer before it returns, telling
// what failed. Either way the whole user layer is written, whatever other part of the pad
// set in it.
#pragma once

#include "config/SettingsWrite.h"
#include "pad/KPadWindow.h"
#include "pad/KTextBox.h"

class KConfig;

class KPadSaver {
public:
    // Works on the pad's box, window and store, which must outlive it.
    KPadSaver(KTextBox& textBox, KPadWindow& window, KConfig& config)
        : textBox(textBox), window(window), config(config) {}

    // Restores the pad's state (RestorePadState) and takes the box's text as saved.
    void Restore();
    // Stores the state (the edited lines only) in the store.
    void StoreState();
    // StoreState, then the user's layer goes to its file in the background.
    void Autosave();
    // StoreState, then the user's layer is written now, after any background write.
    KSaveOutcome SaveNow();

private:
    KTextBox& textBox;
    KPadWindow& window;
    KConfig& config;
    int storedLines = -1;  // the line count the store holds for the box; -1: unknown
};
