// Owners for SQLite handles: preparing, binding, stepping and resetting.
#include "config/registry/KSqlite.h"

bool KSqlStatement::Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* made = nullptr;
    int result = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &made, nullptr);
    statement.reset(made);
    return result == SQLITE_OK && made != nullptr;
}

KSqlRun::~KSqlRun() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

KSqlRun& KSqlRun::Bind(int index, int64_t number) {
    if (bindResult == SQLITE_OK) bindResult = sqlite3_bind_int64(s, index, number);
    return *this;
}

KSqlRun& KSqlRun::BindText(int index, const KString& text) {
    if (bindResult == SQLITE_OK)
        bindResult = sqlite3_bind_text(s, index, text.CStr(), text.Length(), SQLITE_TRANSIENT);
    return *this;
}

KSqlRun& KSqlRun::BindBlob(int index, const KString& bytes) {
    // A zero-length blob, unlike a null pointer, is stored as an empty value, not NULL.
    if (bindResult == SQLITE_OK)
        bindResult = sqlite3_bind_blob(s, index, bytes.CStr(), bytes.Length(), SQLITE_TRANSIENT);
    return *this;
}

int KSqlRun::Step() {
    return bindResult == SQLITE_OK ? sqlite3_step(s) : bindResult;
}

KString KSqlRun::Text(int column) const {
    const void* bytes = sqlite3_column_blob(s, column);
    int n = sqlite3_column_bytes(s, column);
    return KString(static_cast<const char*>(bytes), n);  // stops at a NUL
}

bool SqlExecute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
