// The pad's on/off choices in its context menu, each a row of the table in PadChoices.h.
#pragma once

#include <functional>

#include "pad/state/PadChoices.h"

class KConfig;
class KPadEditor;
class QAction;

// Adds the choice's checkable entry to editor's context menu, checked as config says, and calls
// apply with that state; toggling the entry calls apply with the new one and stores it in
// config. editor owns the entry; config must outlive it.
QAction* AddChoice(KPadEditor& editor, KConfig& config, KChoice choice,
                   std::function<void(bool on)> apply);
