// KSqliteRegistry: a registry hive kept in one SQLite database file. Keys and values are
// rows reached only through bound parameters, names collate with ASCII case folded
// (NOCASE), and each run of work from the first operation to the closing of the last open
// key is one database transaction, so a crash or a failed write leaves the content as it
// was before. Subkeys enumerate in name order, values in the order they were created.
#pragma once

#include <map>

#include "config/registry/KRegistryStore.h"
#include "config/registry/KSqlite.h"
#include "core/KArray.h"

class KSqliteRegistry : public KRegistryStore {
public:
    enum KHiveAccess {
        HA_Read,   // the hive file must exist; it is only read (and repaired after a crash)
        HA_Write,  // the file is created when missing; a file that cannot be written fails
    };

    KSqliteRegistry() = default;
    // Work not yet stored (keys still open) is dropped.
    ~KSqliteRegistry() override = default;

    // Opens the hive file at path. False when the file is missing (for reading), cannot be
    // opened or written (for writing), or is not a hive of this version; every operation
    // then fails with RR_StoreFailed.
    bool Open(const char* path, KHiveAccess access);

protected:
    KRegResult BeginWork() override;
    KRegResult EndWork(bool commit) override;
    KRegResult FindSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) override;
    KRegResult AddSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) override;
    KRegResult HasSubkeys(KRegKeyId key, bool* any) override;
    KRegResult RemoveKey(KRegKeyId key) override;
    KRegResult PutValue(KRegKeyId key, const KString& name, const KString& text) override;
    KRegResult GetValue(KRegKeyId key, const KString& name, KString* text) override;
    KRegResult SubkeyAt(KRegKeyId key, int index, KString* name) override;
    KRegResult ValueAt(KRegKeyId key, int index, KString* name, KString* text) override;

private:
    // The entries of one key, read once per transaction so that enumerating by index costs
    // one query per key, not one per entry.
    struct KListing {
        KArray<KString> names;
        KArray<KString> texts;
    };

    // Drops the connection and its statements; returns false (for Open's failures).
    bool Close();
    bool MakeSchema();
    bool PrepareStatements();
    KListing* Listing(std::map<KRegKeyId, KListing>& lists, const KSqlStatement& query,
                      KRegKeyId key, bool withTexts);
    void Changed();

    // Declared first so that it closes after every statement is finalized.
    KSqlDatabase db;
    bool writing = false;
    KSqlStatement findKey, addKey, anySubkey, removeValues, removeKey;
    KSqlStatement putValue, getValue, listKeys, listValues;
    std::map<KRegKeyId, KListing> keyLists, valueLists;
};
