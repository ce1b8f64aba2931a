// The two registry hives of this system and where their database files live: the current
// user's ("HKCU:") below $XDG_DATA_HOME (or ~/.local/share) in the folder Quorvelmark, the
// machine's ("HKLM:") in /var/lib/Quorvelmark. Tests put either hive elsewhere with
// SetHivePath. Also splits a settings location into its hive and key path.
#pragma once

#include "config/registry/KSqliteRegistry.h"
#include "core/KString.h"

enum KHive { HV_CurrentUser, HV_LocalMachine, HV_Count };

// The hive file by the platform's rules: for the current user below xdgDataHome when that
// is an absolute path, else below home + "/.local/share" when home is absolute; for the
// machine in /var/lib. Empty when there is no usable folder.
KString DefaultHivePath(KHive hive, const char* xdgDataHome, const char* home);

// The hive file in use: the one given to SetHivePath, else the default for this process's
// environment.
KString HivePath(KHive hive);

// Keeps the hive in the file at path from now on; null returns to the default.
void SetHivePath(KHive hive, const char* path);

// Opens the hive in *store. For writing, the missing folders on the file's path are made
// first. False when the hive cannot be opened (see KSqliteRegistry::Open).
bool OpenHive(KHive hive, KSqliteRegistry::KHiveAccess access, KSqliteRegistry* store);

// Splits a location beginning exactly "HKCU:" or "HKLM:" into its hive and the key path
// after the prefix, with every "/" turned into "\". False for any other location.
bool ParseRegistryLocation(const char* location, KHive* hive, KString* keyPath);
