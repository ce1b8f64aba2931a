// Where the global store's four layer files live on Linux, from the vendor name and the
// running program's name. The all-users folder is the first absolute entry of
// $XDG_CONFIG_DIRS (else /etc/xdg); the per-user folder is $XDG_CONFIG_HOME (else
// $HOME/.config). Relative values count as unset; a folder that cannot be had falls back
// to the working directory followed by /Cfg. Folders are given with a "/" at the end.
#pragma once

#include "core/KString.h"

// "Quorvelmark".
const char* VendorName();

// The running program's file name without folder and extension (from /proc/self/exe),
// worked out once; or the name set by OverrideProgramBaseName.
const char* ProgramBaseName();
// Makes ProgramBaseName return name from now on; null returns to the program's own name.
// For tests, which must not read or write the settings of the test binary.
void OverrideProgramBaseName(const char* name);

// The all-users and per-user settings folders, each ending with "/".
KString CommonDataFolder();
KString UserDataFolder();

// The four layer files, 0 to 3:
//   CommonData V/KConfig_GlobalSettings.cfg   UserData V/KConfig_GlobalSettings.cfg
//   CommonData V/P/Settings.cfg               UserData V/P/Settings.cfg
void LayerLocations(const KString& vendor, const KString& program, KString (&out)[4]);
