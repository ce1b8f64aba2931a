// KRegistryStore: handles, key paths, access, read limits and the transaction bracket.
#include "config/registry/KRegistryStore.h"

#include <iterator>

#include "core/KArray.h"

namespace {

// Indexed by the result's value, so the order must follow KRegResult; the assertion below checks
// only the number of names.
const char* const kResultNames[] = {
    "RR_Success",    "RR_NotFound",     "RR_NoMoreItems", "RR_MoreData",
    "RR_HasSubkeys", "RR_BadName",      "RR_TooDeep",     "RR_BadHandle",
    "RR_KeyDeleted", "RR_AccessDenied", "RR_StoreFailed",
};
static_assert(std::size(kResultNames) == RR_Count, "one name per result");

// Folds ASCII letters only, as SQLite's NOCASE collation does, so that names equal here are equal
// in the SQLite store too.
unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Splits a key path at "\" into parts; an empty or null path has none. An empty part (a
// separator at either end, two in a row) cannot name a key.
KRegResult SplitPath(const char* path, KArray<KString>* parts) {
    if (!path || !*path) return RR_Success;
    for (const char* start = path;;) {
        const char* end = start;
        while (*end && *end != '\\')
            ++end;
        // "A\B" gives "A" and "B". For "A\" the second round starts at the terminating NUL and
        // finds an empty part. Parts added before a failure stay in the array, so it is of use
        // only after RR_Success.
        if (end == start) return RR_BadName;
        int at = parts->Add();
        (*parts)[at] = KString(start, static_cast<int>(end - start));
        if (!*end) return RR_Success;
        start = end + 1;
    }
}

bool TooLong(const KString& s) {
    return s.Length() > kRegMaxReadLength;
}

}  // namespace

const char* RegResultName(KRegResult result) {
    return (result >= 0 && result < RR_Count) ? kResultNames[result] : "RR_Unknown";
}

int CompareRegistryNames(const KString& a, const KString& b) {
    const char* x = a.CStr();
    const char* y = b.CStr();
    for (;; ++x, ++y) {
        // Compared unsigned, so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        unsigned char cx = Fold(static_cast<unsigned char>(*x));
        unsigned char cy = Fold(static_cast<unsigned char>(*y));
        if (cx != cy) return cx < cy ? -1 : 1;
        // Both names ended together. When only one ends, its NUL is the smaller byte above, so
        // "ab" comes before "abc".
        if (cx == 0) return 0;
    }
}

// ---- KRegKey ----

KRegKey& KRegKey::operator=(KRegKey&& o) noexcept {
    if (this != &o) {
        // The key held so far is closed first; if it was the last one open, this ends the
        // transaction and its result is not reported.
        Close();
        store = o.store;
        handle = o.handle;
        o.store = nullptr;
    }
    return *this;
}

KRegResult KRegKey::Close() {
    if (!store) return RR_Success;
    KRegistryStore* owner = store;
    // Cleared before the call, so that a later Close or the destructor does not close the handle a
    // second time.
    store = nullptr;
    return owner->CloseKey(handle);
}

// ---- KRegistryStore ----

template <typename Body>
KRegResult KRegistryStore::Run(Body body) {
    // The first operation begins the transaction. If that fails, working stays false and the next
    // operation tries again.
    if (!working) {
        KRegResult begun = BeginWork();
        if (begun != RR_Success) return begun;
        working = true;
        failed = false;
    }
    KRegResult result = body();
    // Remembered until the transaction ends: later operations may succeed, but Finish then drops
    // all the work. Other failures, such as RR_NotFound, do not prevent the commit.
    if (result == RR_StoreFailed) failed = true;
    // With no key open the operation is a transaction of its own: SetValue on kRegHiveRoot, for
    // example, is stored before it returns. The operation's own failure takes precedence over that
    // of the ending.
    if (open.empty()) {
        KRegResult ended = Finish();
        if (result == RR_Success) result = ended;
    }
    return result;
}

KRegResult KRegistryStore::Finish() {
    // Cleared whatever EndWork answers, so that the next operation begins a new transaction.
    // Dropping the work can itself succeed, hence failed decides the result.
    working = false;
    KRegResult ended = EndWork(!failed);
    return failed ? RR_StoreFailed : ended;
}

KRegResult KRegistryStore::Find(KRegHandle handle, bool write, KOpenKey* key) const {
    // The root has no entry in open; a default KOpenKey describes it: id kRootKeyId, depth 0,
    // writable.
    if (handle == kRegHiveRoot) {
        *key = KOpenKey();
        return RR_Success;
    }
    auto it = open.find(handle);
    if (it == open.end()) return RR_BadHandle;
    // Tested before the access, so a deleted key reports RR_KeyDeleted even when it was opened for
    // reading.
    if (it->second.deleted) return RR_KeyDeleted;
    if (write && !it->second.writable) return RR_AccessDenied;
    *key = it->second;
    return RR_Success;
}

KRegResult KRegistryStore::Walk(KRegHandle parent, const char* path, bool create, KOpenKey* key) {
    // key receives a copy of the parent's entry, which the loop below moves down level by level
    // without changing the parent. Passing create as write demands a writable parent only when
    // keys may be made.
    KRegResult result = Find(parent, create, key);
    if (result != RR_Success) return result;
    KArray<KString> parts;
    result = SplitPath(path, &parts);
    if (result != RR_Success) return result;
    // Checked before anything is created, so that a path too deep leaves no trace.
    if (key->depth + parts.count > kRegMaxDepth) return RR_TooDeep;
    for (const KString& part : parts) {
        KRegKeyId next = kRootKeyId;
        result = FindSubkey(key->id, part, &next);
        // Once a part has been added, only a storage failure can stop the walk, and Run then drops
        // the added keys with the transaction.
        if (result == RR_NotFound && create) result = AddSubkey(key->id, part, &next);
        if (result != RR_Success) return result;
        key->id = next;
        ++key->depth;
    }
    // Access follows the way of opening, not the parent: OpenKey below a writable key still gives
    // a read-only one.
    key->writable = create;
    return RR_Success;
}

void KRegistryStore::Hand(const KOpenKey& key, KRegKey* out) {
    KRegHandle handle = ++lastHandle;
    // Entered before the assignment to *out below, which closes a key that out still holds. Were
    // that the last one open, the transaction would otherwise end in the middle of this operation.
    open[handle] = key;
    KRegKey made;
    made.store = this;
    made.handle = handle;
    *out = std::move(made);
}

KRegResult KRegistryStore::CreateKey(KRegHandle parent, const char* path, KRegKey* out) {
    return Run([&] {
        KOpenKey key;
        KRegResult result = Walk(parent, path, true, &key);
        // Handed out inside Run, so that open is no longer empty when Run checks it and the
        // transaction stays open with the key.
        if (result == RR_Success) Hand(key, out);
        return result;
    });
}

KRegResult KRegistryStore::OpenKey(KRegHandle parent, const char* path, KRegKey* out) {
    return Run([&] {
        KOpenKey key;
        KRegResult result = Walk(parent, path, false, &key);
        if (result == RR_Success) Hand(key, out);
        return result;
    });
}

KRegResult KRegistryStore::SetValue(KRegHandle key, const char* name, const KString& text) {
    return Run([&] {
        KOpenKey at;
        KRegResult result = Find(key, true, &at);
        if (result != RR_Success) return result;
        return PutValue(at.id, KString(name), text);
    });
}

KRegResult KRegistryStore::QueryDefaultValue(KRegHandle key, KString* text) {
    *text = KString();
    return Run([&] {
        KOpenKey at;
        KRegResult result = Find(key, false, &at);
        if (result == RR_Success) result = GetValue(at.id, KString(), text);
        // 255 characters pass, 256 do not. The text has already been fetched by then, so the next
        // line clears it.
        if (result == RR_Success && TooLong(*text)) result = RR_MoreData;
        if (result != RR_Success) *text = KString();
        return result;
    });
}

KRegResult KRegistryStore::EnumKey(KRegHandle key, int index, KString* name) {
    *name = KString();
    return Run([&] {
        KOpenKey at;
        KRegResult result = Find(key, false, &at);
        if (result != RR_Success) return result;
        // Refused here because a store need only check the upper end; the SQLite one indexes its
        // list directly.
        if (index < 0) return RR_NoMoreItems;
        result = SubkeyAt(at.id, index, name);
        if (result == RR_Success && TooLong(*name)) result = RR_MoreData;
        if (result != RR_Success) *name = KString();
        return result;
    });
}

KRegResult KRegistryStore::EnumValue(KRegHandle key, int index, KString* name, KString* text) {
    *name = KString();
    *text = KString();
    return Run([&] {
        KOpenKey at;
        KRegResult result = Find(key, false, &at);
        if (result != RR_Success) return result;
        if (index < 0) return RR_NoMoreItems;
        result = ValueAt(at.id, index, name, text);
        if (result == RR_Success && (TooLong(*name) || TooLong(*text))) result = RR_MoreData;
        if (result != RR_Success) {
            *name = KString();
            *text = KString();
        }
        return result;
    });
}

KRegResult KRegistryStore::DeleteKey(KRegHandle parent, const char* path) {
    return Run([&] {
        // An empty path would lead Walk to parent itself; refusing it also keeps the root key from
        // being deleted.
        if (!path || !*path) return RR_BadName;
        KOpenKey parentKey;
        // Walk with create false does not ask for write access, and with create true it would make
        // missing keys, so the parent's access is checked separately.
        KRegResult result = Find(parent, true, &parentKey);
        if (result != RR_Success) return result;
        KOpenKey key;
        result = Walk(parent, path, false, &key);
        if (result != RR_Success) return result;
        bool any = false;
        result = HasSubkeys(key.id, &any);
        if (result != RR_Success) return result;
        if (any) return RR_HasSubkeys;
        result = RemoveKey(key.id);
        if (result != RR_Success) return result;
        // Several handles may be open on the deleted key. Their entries stay, so that using them
        // gives RR_KeyDeleted, and they hold the transaction open until they are closed.
        for (auto& entry : open)
            if (entry.second.id == key.id) entry.second.deleted = true;
        return RR_Success;
    });
}

KRegResult KRegistryStore::CloseKey(KRegHandle key) {
    if (key == kRegHiveRoot) return RR_Success;
    auto it = open.find(key);
    if (it == open.end()) return RR_BadHandle;
    open.erase(it);
    // Not done through Run, which could begin a transaction just to close a key. Erasing the last
    // entry ends the running one, and its result becomes that of the close.
    if (open.empty() && working) return Finish();
    return RR_Success;
}
