// The process-wide settings store. The first GlobalConfig() builds it for VendorName() and
// ProgramBaseName(), loading its four layer files (ConfigLocations.h), and registers an
// exit handler that destroys it, which writes back every changed layer that is whole (see
// KConfig::BeginChange); an exit called on another thread than the one that built the store
// writes nothing. While the program runs, its user saves layers when it chooses (the pad
// does, as the user works). Single-threaded: the first-use flag is not locked.
//
// Test seam: point XDG_CONFIG_HOME and XDG_CONFIG_DIRS at temporary folders (setenv) and
// call OverrideProgramBaseName("name") before the first GlobalConfig(); the store then
// reads and writes only there. ResetGlobalConfig() writes back and destroys the current
// store, DiscardGlobalConfig() destroys it without writing; either way the next
// GlobalConfig() builds a fresh one from the environment and program name of that moment,
// as a new run of the program would.
#pragma once

#include "config/ConfigLocations.h"
#include "config/KConfig.h"

KConfig& GlobalConfig();

// Writes back every changed layer of the current store and destroys it (like process
// exit); nothing happens when none is built.
void ResetGlobalConfig();

// Destroys the current store without writing anything; nothing happens when none is built.
void DiscardGlobalConfig();

// Whether a store is built now.
bool GlobalConfigBuilt();
