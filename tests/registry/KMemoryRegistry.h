// Test helper: a registry hive held in memory, with faults on request. Writes can be made
// to fail after a number of them; a transaction whose work failed is
// rolled back to the content at its start, as the SQLite hive does. Header-only.
#pragma once

#include <algorithm>
#include <vector>

#include "config/registry/KRegistryStore.h"

// Keeps the hive as two flat lists, keys and values, tied together by key ids, and answers the
// storage calls of KRegistryStore by searching them. BeginWork copies the whole content and
// EndWork(false) puts that copy back, so a rollback undoes keys, values and used ids alike.
// AddSubkey, RemoveKey and PutValue first pass through Write, which counts the allowed writes
// down.
class KMemoryRegistry : public KRegistryStore {
public:
    // Writes that still succeed; every later one fails with RR_StoreFailed (-1: no limit).
    int writesLeft = -1;
    // Transactions stored and dropped.
    int commits = 0;
    int rollbacks = 0;

protected:
    KRegResult BeginWork() override {
        saved = now;
        return RR_Success;
    }
    KRegResult EndWork(bool commit) override {
        if (!commit) now = saved;
        // The conditional picks the counter itself, so exactly one of the two goes up.
        ++(commit ? commits : rollbacks);
        return RR_Success;
    }
    KRegResult FindSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) override {
        for (const Key& k : now.keys)
            if (k.parent == parent && CompareRegistryNames(k.name, name) == 0) {
                *id = k.id;
                return RR_Success;
            }
        return RR_NotFound;
    }
    KRegResult AddSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) override {
        // The fault comes first, so a refused write uses up no id and leaves *id alone. A name
        // already present is not looked for here; that is the caller's part, with FindSubkey.
        if (!Write()) return RR_StoreFailed;
        *id = now.nextId++;
        now.keys.push_back({*id, parent, name});
        return RR_Success;
    }
    KRegResult HasSubkeys(KRegKeyId key, bool* any) override {
        *any = std::any_of(now.keys.begin(), now.keys.end(),
                           [&](const Key& k) { return k.parent == key; });
        return RR_Success;
    }
    // Takes the key and its values but not its subkeys, which would be left without a parent;
    // HasSubkeys tells the caller beforehand. Both removals count as one write.
    KRegResult RemoveKey(KRegKeyId key) override {
        if (!Write()) return RR_StoreFailed;
        std::erase_if(now.keys, [&](const Key& k) { return k.id == key; });
        std::erase_if(now.values, [&](const Value& v) { return v.key == key; });
        return RR_Success;
    }
    KRegResult PutValue(KRegKeyId key, const KString& name, const KString& text) override {
        if (!Write()) return RR_StoreFailed;
        for (Value& v : now.values)
            if (v.key == key && CompareRegistryNames(v.name, name) == 0) {
                // Only the text changes: the value keeps its first spelling and its place in the
                // order.
                v.text = text;
                return RR_Success;
            }
        now.values.push_back({key, name, text});
        return RR_Success;
    }
    KRegResult GetValue(KRegKeyId key, const KString& name, KString* text) override {
        for (const Value& v : now.values)
            if (v.key == key && CompareRegistryNames(v.name, name) == 0) {
                *text = v.text;
                return RR_Success;
            }
        return RR_NotFound;
    }
    KRegResult SubkeyAt(KRegKeyId key, int index, KString* name) override {
        std::vector<KString> names;
        for (const Key& k : now.keys)
            if (k.parent == key) names.push_back(k.name);
        std::sort(names.begin(), names.end(), [](const KString& a, const KString& b) {
            return CompareRegistryNames(a, b) < 0;
        });
        // Only the upper end is checked, so index must be 0 or more.
        if (index >= static_cast<int>(names.size())) return RR_NoMoreItems;
        *name = names[static_cast<size_t>(index)];
        return RR_Success;
    }
    KRegResult ValueAt(KRegKeyId key, int index, KString* name, KString* text) override {
        // The key is tested before index is counted down, so only this key's values count: index 1
        // passes the first of them and stops at the second.
        for (const Value& v : now.values)
            if (v.key == key && index-- == 0) {
                *name = v.name;
                *text = v.text;
                return RR_Success;
            }
        return RR_NoMoreItems;
    }

private:
    struct Key {
        KRegKeyId id;
        KRegKeyId parent;
        KString name;
    };
    struct Value {
        KRegKeyId key;
        KString name;
        KString text;
    };
    // What a rollback restores. writesLeft and the two counters lie outside it and keep their
    // state.
    struct Content {
        std::vector<Key> keys;
        std::vector<Value> values;
        KRegKeyId nextId = 1;
    };

    bool Write() {
        if (writesLeft == 0) return false;
        if (writesLeft > 0) --writesLeft;
        return true;
    }

    Content now;
    Content saved;  // as at the start of the running transaction
};
