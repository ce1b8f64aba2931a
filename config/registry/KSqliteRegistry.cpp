// KSqliteRegistry: the hive schema, its statements and the primitives of the store.
#include "config/registry/KSqliteRegistry.h"

namespace {

// The version of the hive layout below, kept in the database's user_version.
constexpr int kHiveVersion = 1;

// Keys hang below their parent (0: the hive's root key); values belong to a key, the
// default value having the empty name. AUTOINCREMENT ids are never reused, and the values'
// ids give their creation order.
const char* const kSchema =
    "CREATE TABLE keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));"
    "CREATE TABLE vals("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, name));"
    "CREATE INDEX vals_in_order ON vals(key, id);";

int ReadVersion(sqlite3* db) {
    KSqlStatement statement;
    if (!statement.Prepare(db, "PRAGMA user_version")) return -1;
    KSqlRun run(statement);
    return run.Step() == SQLITE_ROW ? static_cast<int>(run.Int(0)) : -1;
}

KRegResult Done(int step) {
    return step == SQLITE_DONE ? RR_Success : RR_StoreFailed;
}

}  // namespace

bool KSqliteRegistry::Open(const char* path, KHiveAccess access) {
    Close();
    writing = access == HA_Write;
    if (!path || !*path) return false;

    // Without SQLITE_OPEN_CREATE a missing hive is not made. A hive only read is still opened
    // for writing where the file allows it, so that a transaction cut off by a crash can be
    // rolled back before reading.
    int flags = SQLITE_OPEN_READWRITE | (writing ? SQLITE_OPEN_CREATE : 0);
    sqlite3* opened = nullptr;
    int result = sqlite3_open_v2(path, &opened, flags, nullptr);
    db.reset(opened);
    // SQLite falls back to reading a file it may not write; a save must not succeed there.
    if (result != SQLITE_OK || (writing && sqlite3_db_readonly(db.get(), "main") != 0))
        return Close();
    sqlite3_busy_timeout(db.get(), 5000);

    int version = ReadVersion(db.get());
    if (version == 0 && writing) {
        if (!MakeSchema()) return Close();
        version = ReadVersion(db.get());
    }
    if (version != kHiveVersion || !PrepareStatements()) return Close();
    return true;
}

bool KSqliteRegistry::Close() {
    Changed();
    // Statements go before their connection.
    for (KSqlStatement* s : {&findKey, &addKey, &anySubkey, &removeValues, &removeKey, &putValue,
                             &getValue, &listKeys, &listValues})
        *s = KSqlStatement();
    db.reset();
    return false;
}

bool KSqliteRegistry::MakeSchema() {
    if (!SqlExecute(db.get(), "BEGIN IMMEDIATE")) return false;
    // Another process may have made the hive while this one waited for the lock.
    bool ok =
        ReadVersion(db.get()) != 0 ||
        (SqlExecute(db.get(), kSchema) &&
         SqlExecute(db.get(), KString::Format("PRAGMA user_version = %d", kHiveVersion).CStr()));
    if (ok && SqlExecute(db.get(), "COMMIT")) return true;
    SqlExecute(db.get(), "ROLLBACK");
    return false;
}

bool KSqliteRegistry::PrepareStatements() {
    sqlite3* d = db.get();
    return findKey.Prepare(d, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2") &&
           addKey.Prepare(d, "INSERT INTO keys(parent, name) VALUES(?1, ?2)") &&
           anySubkey.Prepare(d, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1") &&
           removeValues.Prepare(d, "DELETE FROM vals WHERE key = ?1") &&
           removeKey.Prepare(d, "DELETE FROM keys WHERE id = ?1") &&
           putValue.Prepare(d,
                            "INSERT INTO vals(key, name, data) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key, name) DO UPDATE SET data = excluded.data") &&
           getValue.Prepare(d, "SELECT data FROM vals WHERE key = ?1 AND name = ?2") &&
           listKeys.Prepare(d, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name") &&
           listValues.Prepare(d, "SELECT name, data FROM vals WHERE key = ?1 ORDER BY id");
}

void KSqliteRegistry::Changed() {
    keyLists.clear();
    valueLists.clear();
}

KRegResult KSqliteRegistry::BeginWork() {
    if (!db) return RR_StoreFailed;
    // A save takes the write lock at once, so that it never has to upgrade a read lock that
    // another writer is waiting on.
    return SqlExecute(db.get(), writing ? "BEGIN IMMEDIATE" : "BEGIN") ? RR_Success
                                                                       : RR_StoreFailed;
}

KRegResult KSqliteRegistry::EndWork(bool commit) {
    Changed();
    if (!db) return RR_StoreFailed;
    if (commit && SqlExecute(db.get(), "COMMIT")) return RR_Success;
    SqlExecute(db.get(), "ROLLBACK");
    return commit ? RR_StoreFailed : RR_Success;
}

KRegResult KSqliteRegistry::FindSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) {
    if (!db) return RR_StoreFailed;
    KSqlRun run(findKey);
    int step = run.Bind(1, parent).BindText(2, name).Step();
    if (step == SQLITE_ROW) {
        *id = run.Int(0);
        return RR_Success;
    }
    return step == SQLITE_DONE ? RR_NotFound : RR_StoreFailed;
}

KRegResult KSqliteRegistry::AddSubkey(KRegKeyId parent, const KString& name, KRegKeyId* id) {
    if (!db) return RR_StoreFailed;
    Changed();
    KSqlRun run(addKey);
    KRegResult result = Done(run.Bind(1, parent).BindText(2, name).Step());
    if (result == RR_Success) *id = sqlite3_last_insert_rowid(db.get());
    return result;
}

KRegResult KSqliteRegistry::HasSubkeys(KRegKeyId key, bool* any) {
    if (!db) return RR_StoreFailed;
    KSqlRun run(anySubkey);
    int step = run.Bind(1, key).Step();
    *any = step == SQLITE_ROW;
    return (step == SQLITE_ROW || step == SQLITE_DONE) ? RR_Success : RR_StoreFailed;
}

KRegResult KSqliteRegistry::RemoveKey(KRegKeyId key) {
    if (!db) return RR_StoreFailed;
    Changed();
    KRegResult result = Done(KSqlRun(removeValues).Bind(1, key).Step());
    if (result == RR_Success) result = Done(KSqlRun(removeKey).Bind(1, key).Step());
    return result;
}

KRegResult KSqliteRegistry::PutValue(KRegKeyId key, const KString& name, const KString& text) {
    if (!db) return RR_StoreFailed;
    Changed();
    return Done(KSqlRun(putValue).Bind(1, key).BindText(2, name).BindBlob(3, text).Step());
}

KRegResult KSqliteRegistry::GetValue(KRegKeyId key, const KString& name, KString* text) {
    if (!db) return RR_StoreFailed;
    KSqlRun run(getValue);
    int step = run.Bind(1, key).BindText(2, name).Step();
    if (step == SQLITE_ROW) {
        *text = run.Text(0);
        return RR_Success;
    }
    return step == SQLITE_DONE ? RR_NotFound : RR_StoreFailed;
}

KSqliteRegistry::KListing* KSqliteRegistry::Listing(std::map<KRegKeyId, KListing>& lists,
                                                    const KSqlStatement& query, KRegKeyId key,
                                                    bool withTexts) {
    auto found = lists.find(key);
    if (found != lists.end()) return &found->second;
    KListing listing;
    KSqlRun run(query);
    run.Bind(1, key);
    int step;
    while ((step = run.Step()) == SQLITE_ROW) {
        listing.names[listing.names.Add()] = run.Text(0);
        if (withTexts) listing.texts[listing.texts.Add()] = run.Text(1);
    }
    if (step != SQLITE_DONE) return nullptr;
    return &lists.emplace(key, std::move(listing)).first->second;
}

KRegResult KSqliteRegistry::SubkeyAt(KRegKeyId key, int index, KString* name) {
    if (!db) return RR_StoreFailed;
    KListing* listing = Listing(keyLists, listKeys, key, false);
    if (!listing) return RR_StoreFailed;
    if (index >= listing->names.count) return RR_NoMoreItems;
    *name = listing->names[index];
    return RR_Success;
}

KRegResult KSqliteRegistry::ValueAt(KRegKeyId key, int index, KString* name, KString* text) {
    if (!db) return RR_StoreFailed;
    KListing* listing = Listing(valueLists, listValues, key, true);
    if (!listing) return RR_StoreFailed;
    if (index >= listing->names.count) return RR_NoMoreItems;
    *name = listing->names[index];
    *text = listing->texts[index];
    return RR_Success;
}
