// Fuzzes registry-backed trees: the input, read as a settings text, gives a tree with
// arbitrary names and values; it is saved to a hive and loaded back: mostly a hive in memory,
// now and then an SQLite hive in a temporary folder. Any crash, leak or sanitizer report is a
// failure, and so is a save that succeeds but cannot be loaded again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzCheck.h"

#include "config/ConfigText.h"
#include "config/KConfigTree.h"
#include "config/registry/KSqliteRegistry.h"
#include "config/registry/RegistryNode.h"
#include "tests/registry/KMemoryRegistry.h"

namespace {

const std::string& HiveFile() {
    static std::string path = [] {
        char folder[] = "/tmp/lintrel-registry-fuzz-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        static std::string dir = folder;
        std::atexit([] {
            unlink((dir + "/hive.sqlite3").c_str());
            rmdir(dir.c_str());
        });
        return dir + "/hive.sqlite3";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KConfigTree tree;
    int pos = 0;
    ReadEntryText(*tree.root, reinterpret_cast<const char*>(data), static_cast<int>(size), pos);

    // Most inputs go through a hive held in memory, which runs all of the registry trees' code
    // at a thousand inputs a second; one in kSqliteEvery through an SQLite hive in a file, a
    // file and a database for each.
    constexpr size_t kSqliteEvery = 64;
    KConfigTree loaded;
    if (size % kSqliteEvery != 0) {
        KMemoryRegistry store;
        if (!SaveRegistryKey(tree, store, "Software\\Fuzz").Ok()) return 0;
        FuzzCheck(LoadRegistryKey(loaded, store, "Software\\Fuzz").Ok(), "a saved key loads");
    } else {
        unlink(HiveFile().c_str());
        KStatus saved;
        {
            KSqliteRegistry store;
            FuzzCheck(store.Open(HiveFile().c_str(), KSqliteRegistry::HA_Write),
                      "a new hive opens");
            saved = SaveRegistryKey(tree, store, "Software\\Fuzz");
        }
        if (!saved.Ok()) return 0;
        KSqliteRegistry store;
        FuzzCheck(store.Open(HiveFile().c_str(), KSqliteRegistry::HA_Read), "a saved hive opens");
        FuzzCheck(LoadRegistryKey(loaded, store, "Software\\Fuzz").Ok(), "a saved key loads");
    }
    FuzzCheck(loaded.root->value.Equals(tree.root->value) || tree.root->value.Length() > 255,
              "the root's value comes back");
    return 0;
}
