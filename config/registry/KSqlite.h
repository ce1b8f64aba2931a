// Owners for SQLite handles: a database connection closed when its owner goes, and a
// prepared statement finalized when its owner goes. A KSqlRun binds the parameters of one
// execution and resets the statement when it ends, so that no statement holds a lock past
// its use. Data reaches SQL only through bound parameters.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>

#include "core/KString.h"

struct KSqlCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using KSqlDatabase = std::unique_ptr<sqlite3, KSqlCloser>;

struct KSqlFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class KSqlStatement {
public:
    // Compiles sql (fixed text of the program, never data) for db; false on failure.
    bool Prepare(sqlite3* db, const char* sql);
    sqlite3_stmt* Get() const { return statement.get(); }

private:
    std::unique_ptr<sqlite3_stmt, KSqlFinalizer> statement;
};

// One execution of a prepared statement. Binding failures are remembered and make Step
// fail, so that a caller checks one result.
class KSqlRun {
public:
    explicit KSqlRun(const KSqlStatement& statement) : s(statement.Get()) {}
    KSqlRun(const KSqlRun&) = delete;
    KSqlRun& operator=(const KSqlRun&) = delete;
    ~KSqlRun();

    KSqlRun& Bind(int index, int64_t number);
    // Binds the bytes of text (as text, so that the column's collation applies).
    KSqlRun& BindText(int index, const KString& text);
    KSqlRun& BindBlob(int index, const KString& bytes);

    // SQLITE_ROW, SQLITE_DONE, or an error code.
    int Step();

    int64_t Int(int column) const { return sqlite3_column_int64(s, column); }
    // The column's bytes up to the first NUL, if it holds one.
    KString Text(int column) const;

private:
    sqlite3_stmt* s;
    int bindResult = SQLITE_OK;
};

// Runs fixed SQL text without parameters (schema, transaction control); true on success.
bool SqlExecute(sqlite3* db, const char* sql);
