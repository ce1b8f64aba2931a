// KRegistryStore: one registry hive: a tree of keys below a root key, each key holding named
// text values and an optional default (unnamed) value. Names match with ASCII letters folded,
// as in the Windows registry, and keep their first spelling. Operations report a KRegResult
// (0: success). The work from the first operation to the closing of the last open key is
// one transaction of the store below: stored whole when that key closes, or not at all.
#pragma once

#include <cstdint>
#include <map>

#include "core/KString.h"

// Results of the registry operations; RR_Success is 0, every other result is a failure.
enum KRegResult {
    RR_Success = 0,
    RR_NotFound,      // no key or value of that name
    RR_NoMoreItems,   // an enumeration index past the last entry
    RR_MoreData,      // a name or text longer than kRegMaxReadLength characters
    RR_HasSubkeys,    // a key to delete has subkeys of its own
    RR_BadName,       // an empty component in a key path, or an empty key name to delete
    RR_TooDeep,       // a key more than kRegMaxDepth levels below the root
    RR_BadHandle,     // a handle that is not open
    RR_KeyDeleted,    // the key of the handle has been deleted
    RR_AccessDenied,  // a change through a key opened for reading
    RR_StoreFailed,   // the storage below failed; the running transaction is dropped
    RR_Count
};

// The name of a result ("RR_NotFound"), for messages.
const char* RegResultName(KRegResult result);

// Names, value texts and default values longer than this are stored but not read back:
// reading them fails with RR_MoreData.
constexpr int kRegMaxReadLength = 255;
// Keys lie at most this many levels below the root.
constexpr int kRegMaxDepth = 512;

// An open key as the operations take it. kRegHiveRoot, the hive's root key, is always open;
// other handles come from CreateKey and OpenKey and are never reused.
using KRegHandle = int32_t;
constexpr KRegHandle kRegHiveRoot = 0;

// Orders names as the registry does: bytes compared unsigned, with ASCII A-Z as a-z.
// Returns <0, 0 or >0.
int CompareRegistryNames(const KString& a, const KString& b);

class KRegistryStore;

// Owner of one open key: closes it when destroyed. Move-only.
class KRegKey {
public:
    KRegKey() = default;
    KRegKey(const KRegKey&) = delete;
    KRegKey& operator=(const KRegKey&) = delete;
    KRegKey(KRegKey&& o) noexcept : store(o.store), handle(o.handle) { o.store = nullptr; }
    KRegKey& operator=(KRegKey&& o) noexcept;
    ~KRegKey() { Close(); }

    bool IsOpen() const { return store != nullptr; }
    KRegHandle Handle() const { return handle; }
    // Closes the key (see KRegistryStore::CloseKey); RR_Success when none is open.
    KRegResult Close();

private:
    friend class KRegistryStore;
    KRegistryStore* store = nullptr;
    KRegHandle handle = kRegHiveRoot;
};

// The registry operations, with their rules kept here once for every store; a store below
// supplies the storage through the protected primitives. A store must outlive its keys.
class KRegistryStore {
public:
    KRegistryStore() = default;
    KRegistryStore(const KRegistryStore&) = delete;
    KRegistryStore& operator=(const KRegistryStore&) = delete;
    virtual ~KRegistryStore() = default;

    // Opens the key at path below parent ("\" separates the keys of the path; an empty or
    // null path opens parent again), creating it and every missing key on the way. The new
    // key in *out may be changed. Fails with RR_BadName for an empty component,
    // RR_TooDeep below kRegMaxDepth levels, RR_AccessDenied when parent is read-only.
    KRegResult CreateKey(KRegHandle parent, const char* path, KRegKey* out);
    // Opens the existing key at path below parent for reading; RR_NotFound when it is not
    // there.
    KRegResult OpenKey(KRegHandle parent, const char* path, KRegKey* out);
    // Sets the value named name (null or "": the default value) to text. A new value is
    // enumerated after those already there; a changed one keeps its place and its name.
    KRegResult SetValue(KRegHandle key, const char* name, const KString& text);
    // The text of the default value; RR_NotFound when the key has none.
    KRegResult QueryDefaultValue(KRegHandle key, KString* text);
    // The name of the subkey at index (from 0) in name order; RR_NoMoreItems past the last.
    KRegResult EnumKey(KRegHandle key, int index, KString* name);
    // The name and text of the value at index (from 0) in the order the values were
    // created, the default value included (with an empty name); RR_NoMoreItems past the last.
    KRegResult EnumValue(KRegHandle key, int index, KString* name, KString* text);
    // Deletes the key at path below parent with its values. Fails with RR_HasSubkeys when
    // it has subkeys, RR_BadName for an empty path.
    KRegResult DeleteKey(KRegHandle parent, const char* path);
    // Closes an open key. Closing the last one ends the transaction: the result is then
    // RR_StoreFailed when the work could not be stored (none of it is).
    KRegResult CloseKey(KRegHandle key);

protected:
    // Identity of a key in the store below; the root key is kRootKeyId.
    using KRegKeyId = int64_t;
    static constexpr KRegKeyId kRootKeyId = 0;

    // Primitives of the store below. Each gives RR_Success, RR_NotFound or RR_NoMoreItems
    // where said, or RR_StoreFailed. Names match as CompareRegistryNames has them equal.
    virtual KRegResult BeginWork() = 0;
    // Stores the work since BeginWork (commit true) or drops it.
    virtual KRegResult EndWork(bool commit) = 0;
    virtual KRegResult FindSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) = 0;
    virtual KRegResult AddSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) = 0;
    virtual KRegResult HasSubkeys(KRegKeyId key, bool* any) = 0;
    // Removes a key without subkeys, with its values.
    virtual KRegResult RemoveKey(KRegKeyId key) = 0;
    // The default value has the empty name.
    virtual KRegResult PutValue(KRegKeyId key, const KString& name, const KString& text) = 0;
    virtual KRegResult GetValue(KRegKeyId key, const KString& name, KString* text) = 0;
    virtual KRegResult SubkeyAt(KRegKeyId key, int index, KString* name) = 0;
    virtual KRegResult ValueAt(KRegKeyId key, int index, KString* name, KString* text) = 0;

private:
    struct KOpenKey {
        KRegKeyId id = kRootKeyId;
        int depth = 0;
        bool writable = true;
        bool deleted = false;
    };

    // Runs one operation inside the transaction, starting it when none runs and ending it
    // when no key is left open.
    template <typename Body>
    KRegResult Run(Body body);
    KRegResult Finish();
    KRegResult Find(KRegHandle handle, bool write, KOpenKey* key) const;
    KRegResult Walk(KRegHandle parent, const char* path, bool create, KOpenKey* key);
    void Hand(const KOpenKey& key, KRegKey* out);

    std::map<KRegHandle, KOpenKey> open;
    KRegHandle lastHandle = kRegHiveRoot;
    bool working = false;
    bool failed = false;  // the storage failed during this transaction
};
