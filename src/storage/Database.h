#pragma once

// Our thin layer over the SQLite C API: a pool with one writer connection and concurrent reader
// connections on one WAL database, transactions, bound arguments only, and observation of query
// results (a read re-runs after every committed write that changed what it read).
//
// SQL text given to this layer is always a literal of the program; every value is bound as an
// argument and never spliced into the text.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace tulvo {
class BackgroundExecutor;
}

namespace tulvo::db {

// A failure of the database layer: the SQLite (extended) result code and its message. The message
// never holds bound values.
struct Error {
    int code = 0;
    QString message;

    bool operator==(const Error&) const = default;
    // "SQLite error <code>: <message>"
    QString description() const;
    // Always "SQLite".
    static QString domain();
};

template <typename T> using Result = std::expected<T, Error>;

// One bound argument or one column value. nullptr_t stands for NULL.
using Value = std::variant<std::nullptr_t, std::int64_t, double, QString, QByteArray>;
using Arguments = std::vector<Value>;

// One fetched row. Column accessors by index; a NULL reads as 0, 0.0, an empty text or empty bytes
// unless read through an optional accessor.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const std::vector<QString>> columnNames, std::vector<Value> values);

    int columnCount() const { return static_cast<int>(m_values.size()); }
    // The index of the named column, or -1.
    int indexOf(QStringView columnName) const;

    const Value& value(int column) const { return m_values.at(static_cast<std::size_t>(column)); }
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    std::optional<std::int64_t> optionalInt64(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::optional<QByteArray> optionalBlob(int column) const;

private:
    std::shared_ptr<const std::vector<QString>> m_columnNames;
    std::vector<Value> m_values;
};

// One open connection, handed to the bodies of reads and writes. Not thread-safe by itself: the
// pool gives a connection to one body at a time.
class Connection {
public:
    virtual ~Connection() = default;

    // Runs one statement to completion.
    virtual Result<void> execute(std::string_view sql, const Arguments& arguments = {}) = 0;
    // Runs one statement and returns every row.
    virtual Result<std::vector<Row>> fetchAll(std::string_view sql, const Arguments& arguments = {}) = 0;
    // Runs one statement and returns its first row, if any.
    virtual Result<std::optional<Row>> fetchOne(std::string_view sql, const Arguments& arguments = {}) = 0;
    // Row id of the last successful INSERT on this connection.
    virtual std::int64_t lastInsertRowID() const = 0;
    // Rows changed by the last statement.
    virtual std::int64_t changes() const = 0;
    virtual sqlite3* handle() const = 0;
};

// Up to `maxBytes` bytes of one stored BLOB or TEXT value, from byte `offset`, read in place:
// only the pages that hold them are read, where substr() in a query loads the whole value first.
// Empty when the value is NULL, the row is gone or `offset` is past its end. `table` and `column`
// are literals of the program, like any SQL text given to this layer.
Result<QByteArray> readValueRange(Connection& connection, const char* table, const char* column,
                                  std::int64_t rowID, std::int64_t offset, std::int64_t maxBytes);

struct Configuration {
    // Runs on every connection the pool opens, writer and readers, before it is used; a failure
    // fails the opening of that connection.
    std::function<Result<void>(Connection&)> prepareConnection;
    // Readers are opened on demand up to this number.
    int maximumReaderCount = 4;
    // Where observations re-read after commits: the application's background executor. Without
    // one, the pool's observations share one worker thread of the pool's own.
    std::shared_ptr<BackgroundExecutor> executor;
    // When set, the pool only reads: every connection opens the existing file read-only (nothing
    // is created, no journal mode is set), and every write fails with this error before it reaches
    // the database.
    std::optional<Error> readOnly;
};

// Stops an observation when cancelled or destroyed.
class Observation {
public:
    Observation() = default;
    explicit Observation(std::function<void()> stop);
    Observation(Observation&&) noexcept;
    Observation& operator=(Observation&&) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation();

    void cancel();

private:
    std::function<void()> m_stop;
};

// What an observation does when a read fails.
enum class AfterFailedRead {
    end,             // it ends: nothing more is read or delivered
    readAfterCommit, // it stays: the next commit that changes anything reads again
};

class Pool : public std::enable_shared_from_this<Pool> {
public:
    // Opens (creating when missing) the database at `path` in WAL mode with one writer connection;
    // a read-only configuration opens the existing file with one reader and no writer.
    static Result<std::shared_ptr<Pool>> open(const QString& path, Configuration configuration);

    virtual ~Pool() = default;

    QString path() const;

    // Runs `body` in one write transaction on the writer: commits when it returns a value, rolls
    // back when it returns an error (which is passed on). Writes run one at a time. Observers whose
    // reads the transaction changed re-read after the commit.
    template <typename T> Result<T> write(const std::function<Result<T>(Connection&)>& body);
    // Runs `body` on the writer outside any transaction (pragmas, migrations that manage their own
    // transactions).
    template <typename T>
    Result<T> writeWithoutTransaction(const std::function<Result<T>(Connection&)>& body);
    // Runs `body` on a reader inside one read transaction: a consistent view of the last commit.
    // Reads run concurrently with each other and with the writer.
    template <typename T> Result<T> read(const std::function<Result<T>(Connection&)>& body);

    // Runs `fetch` on a reader now and again after every committed write that changed a table (for
    // updates: a column) that the fetch's statements read; writes that touch nothing it read do
    // not wake it. Each result goes to `onValue`, in order, on the pool's observation executor (one
    // read of an observation at a time); a failing fetch calls `onError` and then, by
    // `afterFailure`, ends the observation or waits for the next commit. Unchanged results are
    // delivered again.
    template <typename T>
    Observation observe(std::function<Result<T>(Connection&)> fetch, std::function<void(T)> onValue,
                        std::function<void(const Error&)> onError,
                        AfterFailedRead afterFailure = AfterFailedRead::end);

protected:
    Pool() = default;

    virtual Result<void> writeImpl(const std::function<Result<void>(Connection&)>& body,
                                   bool transaction) = 0;
    virtual Result<void> readImpl(const std::function<Result<void>(Connection&)>& body) = 0;
    // `fetch` stores its result where `deliver` can hand it on.
    virtual Observation observeImpl(std::function<Result<void>(Connection&)> fetch,
                                    std::function<void()> deliver, std::function<void(const Error&)> onError,
                                    AfterFailedRead afterFailure) = 0;
};

namespace detail {

template <typename T, typename Run>
Result<T> capture(Run&& run, const std::function<Result<T>(Connection&)>& body)
{
    if constexpr (std::is_void_v<T>) {
        return run([&](Connection& connection) { return body(connection); });
    } else {
        std::optional<T> out;
        auto status = run([&](Connection& connection) -> Result<void> {
            auto result = body(connection);
            if (!result) return std::unexpected(result.error());
            out = std::move(*result);
            return {};
        });
        if (!status) return std::unexpected(status.error());
        return std::move(*out);
    }
}

} // namespace detail

template <typename T> Result<T> Pool::write(const std::function<Result<T>(Connection&)>& body)
{
    return detail::capture<T>([this](const auto& erased) { return writeImpl(erased, true); }, body);
}

template <typename T>
Result<T> Pool::writeWithoutTransaction(const std::function<Result<T>(Connection&)>& body)
{
    return detail::capture<T>([this](const auto& erased) { return writeImpl(erased, false); }, body);
}

template <typename T> Result<T> Pool::read(const std::function<Result<T>(Connection&)>& body)
{
    return detail::capture<T>([this](const auto& erased) { return readImpl(erased); }, body);
}

template <typename T>
Observation Pool::observe(std::function<Result<T>(Connection&)> fetch, std::function<void(T)> onValue,
                          std::function<void(const Error&)> onError, AfterFailedRead afterFailure)
{
    // One slot per observation; the observation's thread fills it and hands it on.
    auto slot = std::make_shared<std::optional<T>>();
    return observeImpl(
        [slot, fetch = std::move(fetch)](Connection& connection) -> Result<void> {
            auto result = fetch(connection);
            if (!result) return std::unexpected(result.error());
            *slot = std::move(*result);
            return {};
        },
        [slot, onValue = std::move(onValue)] {
            if (*slot) onValue(std::move(**slot));
            slot->reset();
        },
        std::move(onError), afterFailure);
}

} // namespace tulvo::db
