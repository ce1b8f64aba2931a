// Registry-backed trees: the location picks the hive, whose SQLite database is opened for
// this one load or save; the tree's mapping onto the key is RegistryNode's.
#include "config/registry/RegistryTree.h"

#include "config/KConfigTree.h"
#include "config/registry/RegistryHives.h"
#include "config/registry/RegistryNode.h"

KStatus SaveRegistryTree(KConfigTree& tree, const char* location) {
    KHive hive = HV_CurrentUser;
    KString keyPath;
    KSqliteRegistry store;
    if (!ParseRegistryLocation(location, &hive, &keyPath) ||
        !OpenHive(hive, KSqliteRegistry::HA_Write, &store))
        return KStatus::Failure("can't set registry key");
    return SaveRegistryKey(tree, store, keyPath.CStr());
}

KStatus LoadRegistryTree(KConfigTree& tree, const char* location) {
    tree.modified = false;
    KHive hive = HV_CurrentUser;
    KString keyPath;
    KSqliteRegistry store;
    if (!ParseRegistryLocation(location, &hive, &keyPath) ||
        !OpenHive(hive, KSqliteRegistry::HA_Read, &store))
        return KStatus::Failure();
    return LoadRegistryKey(tree, store, keyPath.CStr());
}
