#pragma once

// Part of the database layer's internals: one SQLite connection with a cache of prepared
// statements. Each prepared statement knows what it reads and which columns it updates (gathered by
// the authorizer while SQLite compiles it), so a read can record its region and the writer can
// tell which tables and columns its committed transactions changed.

#include "storage/Database.h"
#include "storage/DatabaseRegion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3_stmt;

namespace tulvo::db {

class SQLiteConnection final : public Connection {
public:
    enum class Role { writer, reader };

    // Opens the file, runs the configuration's preparation and then the role's own settings:
    // the writer switches the file to WAL, a reader becomes query-only.
    static Result<std::unique_ptr<SQLiteConnection>> open(const QString& path, Role role,
                                                          const Configuration& configuration);
    ~SQLiteConnection() override;

    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    Result<void> execute(std::string_view sql, const Arguments& arguments = {}) override;
    Result<std::vector<Row>> fetchAll(std::string_view sql, const Arguments& arguments = {}) override;
    Result<std::optional<Row>> fetchOne(std::string_view sql, const Arguments& arguments = {}) override;
    std::int64_t lastInsertRowID() const override;
    std::int64_t changes() const override;
    sqlite3* handle() const override { return m_db; }

    bool isInTransaction() const;
    // Ends a transaction left open, dropping its changes.
    void rollbackIfNeeded();

    // While set, every statement this connection runs adds what it reads to `region`.
    void setReadRecorder(Region* region) { m_readRecorder = region; }
    // The writer's changes committed since the last call.
    Region takeCommittedChanges();

    // The current error of the connection, as the layer reports it.
    Error lastError() const;

private:
    struct Statement {
        sqlite3_stmt* handle = nullptr;
        Region reads;
        // Columns of SET clauses, per table; updates of a table named here change only these.
        Region updatedColumns;
        // Drops a table: its rows must go with it rather than one by one.
        bool dropsTable = false;
        std::uint64_t lastUse = 0;
    };

    enum class Rows { none, first, all };

    explicit SQLiteConnection(sqlite3* db, Role role);

    Result<Statement*> statement(std::string_view sql);
    Result<void> run(std::string_view sql, const Arguments& arguments, Rows rows, std::vector<Row>* out);
    void settleChanges();

    static int authorize(void* context, int action, const char* first, const char* second,
                         const char* database, const char* trigger);
    static void rowChanged(void* context, int operation, const char* database, const char* table,
                           std::int64_t rowID);
    static void rolledBack(void* context);

    sqlite3* m_db = nullptr;
    Role m_role;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
    std::uint64_t m_useCounter = 0;

    // The statement being compiled or run; the authorizer records into it (SQLite may recompile a
    // statement while it runs, after a schema change).
    Statement* m_current = nullptr;
    Region* m_readRecorder = nullptr;

    // Writer only: changes of the open transaction, and those committed but not yet taken.
    Region m_pendingChanges;
    Region m_committedChanges;
    const char* m_lastChangedTable = nullptr;
    int m_lastChangeOperation = 0;
};

} // namespace tulvo::db
