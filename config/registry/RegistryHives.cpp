// Registry hives: their files, the injected paths, and settings locations.
#include "config/registry/RegistryHives.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "config/KConfigTree.h"
#include "support/Paths.h"

namespace {

// The prefix of a settings location naming a key in each hive.
const char* const kHivePrefixes[] = {"HKCU:", "HKLM:"};
static_assert(std::size(kHivePrefixes) == HV_Count, "one prefix per hive");
constexpr int kPrefixLength = 5;

const char* const kHiveFile = "Quorvelmark/Registry.sqlite3";

// Paths set by SetHivePath; an empty one means the default.
KString& InjectedPath(KHive hive) {
    static KString paths[HV_Count];
    return paths[hive];
}

}  // namespace

KString DefaultHivePath(KHive hive, const char* xdgDataHome, const char* home) {
    KString folder;
    if (hive == HV_LocalMachine) folder = "/var/lib/";
    // Relative values of XDG_DATA_HOME are to be ignored, as the XDG base directory rules say.
    else if (IsAbsolutePath(xdgDataHome))
        folder = KString::Concat(KString(xdgDataHome), "/");
    else if (IsAbsolutePath(home))
        folder = KString::Concat(KString(home), "/.local/share/");
    else
        return KString();
    return KString::Concat(folder, kHiveFile);
}

KString HivePath(KHive hive) {
    const KString& injected = InjectedPath(hive);
    if (!injected.IsEmpty()) return injected;
    return DefaultHivePath(hive, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

void SetHivePath(KHive hive, const char* path) {
    InjectedPath(hive) = path;
}

bool OpenHive(KHive hive, KSqliteRegistry::KHiveAccess access, KSqliteRegistry* store) {
    KString path = HivePath(hive);
    if (path.IsEmpty()) return store->Open(nullptr, access);
    if (access == KSqliteRegistry::HA_Write) {
        // A folder that cannot be made shows up as a file that cannot be opened.
        const int slash = path.FindLast('/');
        if (slash > 0)
            MakeDirectories(path.Mid(0, slash).CStr(),
                            hive == HV_LocalMachine ? kSharedFolderMode : kPrivateFolderMode);
    }
    return store->Open(path.CStr(), access);
}

bool IsRegistryLocation(const char* location) {
    if (!location) return false;
    for (const char* prefix : kHivePrefixes)
        if (std::strncmp(location, prefix, kPrefixLength) == 0) return true;
    return false;
}

bool ParseRegistryLocation(const char* location, KHive* hive, KString* keyPath) {
    if (!location) return false;
    for (int h = 0; h < HV_Count; ++h) {
        if (std::strncmp(location, kHivePrefixes[h], kPrefixLength) != 0) continue;
        *hive = static_cast<KHive>(h);
        *keyPath = KString(location + kPrefixLength);
        keyPath->ReplaceChar('/', '\\');
        return true;
    }
    return false;
}
