// Settings trees kept below a registry key: locations beginning "HKCU:" (per user) or
// "HKLM:" (machine-wide). There is no registry store on this platform yet: saving fails
// with "can't set registry key" and writes nothing, loading fails without a message and
// leaves the tree as it was.
#pragma once

#include "config/KStatus.h"

class KConfigTree;

KStatus SaveRegistryTree(KConfigTree& tree, const char* location);
KStatus LoadRegistryTree(KConfigTree& tree, const char* location);
