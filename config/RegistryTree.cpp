// Registry-backed trees: not available yet (see RegistryTree.h).
#include "config/RegistryTree.h"

KStatus SaveRegistryTree(KConfigTree&, const char*) {
    return KStatus::Failure("can't set registry key");
}

KStatus LoadRegistryTree(KConfigTree&, const char*) {
    return KStatus::Failure();
}
