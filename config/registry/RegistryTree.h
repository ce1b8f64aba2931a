// Settings trees kept below a registry key: locations beginning "HKCU:" (per user) or
// "HKLM:" (machine-wide), then the key path with "/" between keys; each hive is an SQLite
// database (config/registry/RegistryHives.h). A save is stored whole or fails with "can't
// set registry key". A load adds the key's content to the tree; when the hive or the key is
// missing it fails without a message and leaves the tree as it was.
#pragma once

#include "config/KStatus.h"

class KConfigTree;

KStatus SaveRegistryTree(KConfigTree& tree, const char* location);
KStatus LoadRegistryTree(KConfigTree& tree, const char* location);
