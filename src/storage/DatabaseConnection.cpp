#include "storage/DatabaseConnection.h"

#include <sqlite3.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tulvo::db {

namespace {

// Statements over id lists differ in their number of placeholders; the cache stays bounded.
constexpr std::size_t kMaximumCachedStatements = 128;

Error connectionMisuse(const char* message)
{
    return Error{SQLITE_MISUSE, QString::fromUtf8(message)};
}

bool isSchemaTable(const char* table)
{
    return std::strcmp(table, "sqlite_master") == 0 || std::strcmp(table, "sqlite_temp_master") == 0 ||
           std::strcmp(table, "sqlite_schema") == 0 || std::strcmp(table, "sqlite_temp_schema") == 0;
}

// True when `text` holds nothing but blanks and semicolons.
bool isBlankTail(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) {
        return c == ';' || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
    });
}

int bindStatementValue(sqlite3_stmt* statement, int index, const Value& value)
{
    return std::visit(
        [&](const auto& v) -> int {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                return sqlite3_bind_null(statement, index);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return sqlite3_bind_int64(statement, index, v);
            } else if constexpr (std::is_same_v<V, double>) {
                return sqlite3_bind_double(statement, index, v);
            } else if constexpr (std::is_same_v<V, QString>) {
                const QByteArray utf8 = v.toUtf8();
                // A null pointer would bind NULL; an empty text stays an empty text.
                return sqlite3_bind_text64(statement, index, utf8.isEmpty() ? "" : utf8.constData(),
                                           static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            } else {
                // Likewise an empty blob stays a zero-length blob rather than NULL.
                if (v.isEmpty()) return sqlite3_bind_zeroblob(statement, index, 0);
                return sqlite3_bind_blob64(statement, index, v.constData(),
                                           static_cast<sqlite3_uint64>(v.size()), SQLITE_TRANSIENT);
            }
        },
        value);
}

Value readColumnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return size > 0 ? QByteArray(bytes, size) : QByteArray();
    }
    default: return nullptr;
    }
}

} // namespace

SQLiteConnection::SQLiteConnection(sqlite3* db, Role role) : m_db(db), m_role(role)
{
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_set_authorizer(m_db, &SQLiteConnection::authorize, this);
    if (m_role == Role::writer) {
        sqlite3_update_hook(
            m_db,
            [](void* context, int operation, const char* database, const char* table, sqlite3_int64 rowID) {
                rowChanged(context, operation, database, table, rowID);
            },
            this);
        sqlite3_rollback_hook(m_db, &SQLiteConnection::rolledBack, this);
    }
}

SQLiteConnection::~SQLiteConnection()
{
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement->handle);
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

Result<std::unique_ptr<SQLiteConnection>> SQLiteConnection::open(const QString& path, Role role,
                                                                 const Configuration& configuration)
{
    if (path.isEmpty()) return std::unexpected(Error{SQLITE_CANTOPEN, QStringLiteral("no database path")});

    sqlite3* db = nullptr;
    // A read-only pool opens only readers, and those must neither create nor write the file.
    const int flags = configuration.readOnly
                          ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error error{db ? sqlite3_extended_errcode(db) : rc,
                    QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
        sqlite3_close_v2(db);
        return std::unexpected(std::move(error));
    }
    std::unique_ptr<SQLiteConnection> connection(new SQLiteConnection(db, role));

    if (configuration.prepareConnection) {
        if (auto prepared = configuration.prepareConnection(*connection); !prepared) {
            return std::unexpected(prepared.error());
        }
    }
    if (role == Role::writer) {
        auto mode = connection->fetchOne("PRAGMA journal_mode = WAL");
        if (!mode) return std::unexpected(mode.error());
        // Readers beside the writer need WAL; without it they would fail while the writer writes.
        if (!*mode || (*mode)->text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            return std::unexpected(Error{SQLITE_ERROR, QStringLiteral("could not activate WAL mode")});
        }
    } else {
        if (auto queryOnly = connection->execute("PRAGMA query_only = 1"); !queryOnly) {
            return std::unexpected(queryOnly.error());
        }
    }
    return connection;
}

Error SQLiteConnection::lastError() const
{
    return Error{sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db))};
}

bool SQLiteConnection::isInTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void SQLiteConnection::rollbackIfNeeded()
{
    if (isInTransaction()) (void)execute("ROLLBACK");
    settleChanges();
}

std::int64_t SQLiteConnection::lastInsertRowID() const
{
    return sqlite3_last_insert_rowid(m_db);
}

std::int64_t SQLiteConnection::changes() const
{
    return sqlite3_changes64(m_db);
}

Result<SQLiteConnection::Statement*> SQLiteConnection::statement(std::string_view sql)
{
    const std::string key(sql);
    if (auto found = m_statements.find(key); found != m_statements.end()) {
        found->second->lastUse = ++m_useCounter;
        return found->second.get();
    }
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::unexpected(Error{SQLITE_TOOBIG, QStringLiteral("statement too long")});
    }

    if (m_statements.size() >= kMaximumCachedStatements) {
        auto oldest = std::ranges::min_element(m_statements, {},
                                               [](const auto& entry) { return entry.second->lastUse; });
        sqlite3_finalize(oldest->second->handle);
        m_statements.erase(oldest);
    }

    auto entry = std::make_unique<Statement>();
    const char* tail = nullptr;
    m_current = entry.get();
    const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &entry->handle, &tail);
    m_current = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(entry->handle);
        return std::unexpected(lastError());
    }
    if (!entry->handle) return std::unexpected(connectionMisuse("no statement in the SQL text"));

    const std::string_view rest =
        tail ? sql.substr(static_cast<std::size_t>(tail - sql.data())) : std::string_view{};
    if (!isBlankTail(rest)) {
        // Comments after the statement are fine; a second statement is not.
        sqlite3_stmt* next = nullptr;
        const int restRC =
            sqlite3_prepare_v2(m_db, rest.data(), static_cast<int>(rest.size()), &next, nullptr);
        sqlite3_finalize(next);
        if (restRC != SQLITE_OK || next) {
            sqlite3_finalize(entry->handle);
            return std::unexpected(connectionMisuse("more than one statement in the SQL text"));
        }
    }

    entry->lastUse = ++m_useCounter;
    auto* out = entry.get();
    m_statements.emplace(key, std::move(entry));
    return out;
}

Result<void> SQLiteConnection::run(std::string_view sql, const Arguments& arguments, Rows rows,
                                   std::vector<Row>* out)
{
    auto prepared = statement(sql);
    if (!prepared) return std::unexpected(prepared.error());
    Statement* entry = *prepared;
    sqlite3_stmt* handle = entry->handle;

    const int expected = sqlite3_bind_parameter_count(handle);
    if (static_cast<std::size_t>(expected) != arguments.size()) {
        return std::unexpected(
            Error{SQLITE_MISUSE, QStringLiteral("wrong number of statement arguments: expected %1, got %2")
                                     .arg(expected)
                                     .arg(arguments.size())});
    }
    for (int i = 0; i < expected; ++i) {
        if (bindStatementValue(handle, i + 1, arguments[static_cast<std::size_t>(i)]) != SQLITE_OK) {
            Error error = lastError();
            sqlite3_clear_bindings(handle);
            return std::unexpected(std::move(error));
        }
    }

    m_current = entry;
    m_lastChangedTable = nullptr;
    m_lastChangeOperation = 0;
    std::shared_ptr<const std::vector<QString>> columnNames;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
        if (rows == Rows::none || !out) continue;
        const int count = sqlite3_column_count(handle);
        if (!columnNames) {
            auto names = std::make_shared<std::vector<QString>>();
            names->reserve(static_cast<std::size_t>(count));
            for (int column = 0; column < count; ++column) {
                names->push_back(QString::fromUtf8(sqlite3_column_name(handle, column)));
            }
            columnNames = std::move(names);
        }
        std::vector<Value> values;
        values.reserve(static_cast<std::size_t>(count));
        for (int column = 0; column < count; ++column)
            values.push_back(readColumnValue(handle, column));
        out->emplace_back(columnNames, std::move(values));
        if (rows == Rows::first) {
            rc = SQLITE_DONE;
            break;
        }
    }
    std::optional<Error> failure;
    if (rc != SQLITE_DONE) failure = lastError();
    // What a statement reads is known once it has run (it may have been recompiled meanwhile).
    if (m_readRecorder) m_readRecorder->formUnion(entry->reads);
    sqlite3_reset(handle);
    sqlite3_clear_bindings(handle);
    m_current = nullptr;
    settleChanges();
    if (failure) return std::unexpected(std::move(*failure));
    return {};
}

Result<void> SQLiteConnection::execute(std::string_view sql, const Arguments& arguments)
{
    return run(sql, arguments, Rows::none, nullptr);
}

Result<std::vector<Row>> SQLiteConnection::fetchAll(std::string_view sql, const Arguments& arguments)
{
    std::vector<Row> rows;
    if (auto status = run(sql, arguments, Rows::all, &rows); !status) return std::unexpected(status.error());
    return rows;
}

Result<std::optional<Row>> SQLiteConnection::fetchOne(std::string_view sql, const Arguments& arguments)
{
    std::vector<Row> rows;
    if (auto status = run(sql, arguments, Rows::first, &rows); !status)
        return std::unexpected(status.error());
    if (rows.empty()) return std::optional<Row>{};
    return std::optional<Row>{std::move(rows.front())};
}

void SQLiteConnection::settleChanges()
{
    // Outside a transaction, whatever the hooks saw has been committed (a rollback cleared it).
    if (m_role != Role::writer || isInTransaction() || m_pendingChanges.isEmpty()) return;
    m_committedChanges.formUnion(m_pendingChanges);
    m_pendingChanges.clear();
}

Region SQLiteConnection::takeCommittedChanges()
{
    settleChanges();
    Region out = std::move(m_committedChanges);
    m_committedChanges.clear();
    return out;
}

int SQLiteConnection::authorize(void* context, int action, const char* first, const char* second,
                                const char* /*database*/, const char* /*trigger*/)
{
    auto* self = static_cast<SQLiteConnection*>(context);
    Statement* statement = self->m_current;
    switch (action) {
    case SQLITE_READ:
        if (statement && first) {
            // An empty column name means the table was used without reading a column (COUNT(*)).
            if (!second || *second == '\0') {
                statement->reads.addTable(first);
            } else {
                statement->reads.addColumn(first, second);
            }
        }
        return SQLITE_OK;
    case SQLITE_UPDATE:
        if (statement && first && second) statement->updatedColumns.addColumn(first, second);
        return SQLITE_OK;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VTABLE:
        // A dropped table changes everything that read it; the drop itself calls no row hook.
        if (statement) statement->dropsTable = true;
        if (first) self->m_pendingChanges.addTable(first);
        return SQLITE_OK;
    case SQLITE_DELETE:
        // Deleting every row at once bypasses the update hook; ignoring the authorisation makes
        // SQLite delete row by row instead. Schema rows, and the rows of a table being dropped,
        // are left alone: ignoring those would silently skip the DROP.
        if (!first || isSchemaTable(first) || (statement && statement->dropsTable)) return SQLITE_OK;
        return SQLITE_IGNORE;
    default: return SQLITE_OK;
    }
}

void SQLiteConnection::rowChanged(void* context, int operation, const char* /*database*/, const char* table,
                                  std::int64_t /*rowID*/)
{
    auto* self = static_cast<SQLiteConnection*>(context);
    if (!table) return;
    // Bulk writes call this once per row; the same table again adds nothing new.
    if (table == self->m_lastChangedTable && operation == self->m_lastChangeOperation) return;
    self->m_lastChangedTable = table;
    self->m_lastChangeOperation = operation;
    if (operation == SQLITE_UPDATE && self->m_current &&
        self->m_pendingChanges.addTableFrom(self->m_current->updatedColumns, table)) {
        return;
    }
    // Inserts and deletes change the table's set of rows; updates by a statement we did not
    // compile (a cascade, a raw handle) may change any column.
    self->m_pendingChanges.addTable(table);
}

void SQLiteConnection::rolledBack(void* context)
{
    auto* self = static_cast<SQLiteConnection*>(context);
    self->m_pendingChanges.clear();
    self->m_lastChangedTable = nullptr;
    self->m_lastChangeOperation = 0;
}

Result<QByteArray> readValueRange(Connection& connection, const char* table, const char* column,
                                  std::int64_t rowID, std::int64_t offset, std::int64_t maxBytes)
{
    sqlite3* db = connection.handle();
    sqlite3_blob* blob = nullptr;
    const int opened = sqlite3_blob_open(db, "main", table, column, rowID, 0, &blob);
    if (opened != SQLITE_OK) {
        sqlite3_blob_close(blob);
        // SQLITE_ERROR is the row that is gone or the value that is NULL; anything else (a busy or
        // unreadable file) is a failure.
        if (opened == SQLITE_ERROR) return QByteArray();
        return std::unexpected(Error{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))});
    }
    const std::int64_t size = sqlite3_blob_bytes(blob);
    const std::int64_t start = std::clamp<std::int64_t>(offset, 0, size);
    const std::int64_t count = std::clamp<std::int64_t>(maxBytes, 0, size - start);
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    const int read =
        count > 0 ? sqlite3_blob_read(blob, bytes.data(), static_cast<int>(count), static_cast<int>(start))
                  : SQLITE_OK;
    Error error;
    if (read != SQLITE_OK) error = Error{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_blob_close(blob);
    if (read != SQLITE_OK) return std::unexpected(error);
    return bytes;
}

} // namespace tulvo::db
