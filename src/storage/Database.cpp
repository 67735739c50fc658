#include "storage/Database.h"

#include "storage/DatabasePool.h"

#include "core/ThreadPoolExecutor.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <utility>

namespace tulvo::db {

// MARK: - Error

QString Error::description() const
{
    return QStringLiteral("SQLite error ") + QString::number(code) + QStringLiteral(": ") + message;
}

QString Error::domain()
{
    return QStringLiteral("SQLite");
}

// MARK: - Row

Row::Row(std::shared_ptr<const std::vector<QString>> columnNames, std::vector<Value> values)
    : m_columnNames(std::move(columnNames)), m_values(std::move(values))
{
}

int Row::indexOf(QStringView columnName) const
{
    if (!m_columnNames) return -1;
    const auto& names = *m_columnNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == columnName) return static_cast<int>(i);
    }
    // Column names are case-insensitive in SQL.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (columnName.compare(names[i], Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

bool Row::isNull(int column) const
{
    return std::holds_alternative<std::nullptr_t>(value(column));
}

std::int64_t Row::int64(int column) const
{
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>)
                return 0;
            else if constexpr (std::is_same_v<V, std::int64_t>)
                return v;
            else if constexpr (std::is_same_v<V, double>)
                return static_cast<std::int64_t>(v);
            else
                return v.toLongLong();
        },
        value(column));
}

double Row::real(int column) const
{
    return std::visit(
        [](const auto& v) -> double {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>)
                return 0.0;
            else if constexpr (std::is_same_v<V, std::int64_t>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<V, double>)
                return v;
            else
                return v.toDouble();
        },
        value(column));
}

QString Row::text(int column) const
{
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>)
                return {};
            else if constexpr (std::is_same_v<V, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<V, QString>)
                return v;
            else
                return QString::fromUtf8(v);
        },
        value(column));
}

QByteArray Row::blob(int column) const
{
    return std::visit(
        [this, column](const auto& v) -> QByteArray {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>)
                return {};
            else if constexpr (std::is_same_v<V, QByteArray>)
                return v;
            else if constexpr (std::is_same_v<V, QString>)
                return v.toUtf8();
            else
                return text(column).toUtf8();
        },
        value(column));
}

std::optional<std::int64_t> Row::optionalInt64(int column) const
{
    if (isNull(column)) return std::nullopt;
    return int64(column);
}

std::optional<double> Row::optionalReal(int column) const
{
    if (isNull(column)) return std::nullopt;
    return real(column);
}

std::optional<QString> Row::optionalText(int column) const
{
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::optional<QByteArray> Row::optionalBlob(int column) const
{
    if (isNull(column)) return std::nullopt;
    return blob(column);
}

// MARK: - Observation

Observation::Observation(std::function<void()> stop) : m_stop(std::move(stop)) {}

Observation::Observation(Observation&& other) noexcept : m_stop(std::exchange(other.m_stop, nullptr)) {}

Observation& Observation::operator=(Observation&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_stop = std::exchange(other.m_stop, nullptr);
    }
    return *this;
}

Observation::~Observation()
{
    cancel();
}

void Observation::cancel()
{
    auto stop = std::exchange(m_stop, nullptr);
    if (stop) stop();
}

// MARK: - Pool

Result<std::shared_ptr<Pool>> Pool::open(const QString& path, Configuration configuration)
{
    auto pool = SQLitePool::make(path, std::move(configuration));
    if (!pool) return std::unexpected(pool.error());
    return std::shared_ptr<Pool>(std::move(*pool));
}

QString Pool::path() const
{
    const auto* pool = dynamic_cast<const SQLitePool*>(this);
    return pool ? pool->m_path : QString();
}

namespace {

// The reader a thread holds while it runs a read body, so that a read nested in it reuses the
// connection (and its snapshot) instead of waiting for a second reader.
struct HeldReader {
    const SQLitePool* pool;
    SQLiteConnection* connection;
};
thread_local std::vector<HeldReader> t_heldReaders;

class HeldReaderScope {
public:
    HeldReaderScope(const SQLitePool* pool, SQLiteConnection* connection)
    {
        t_heldReaders.push_back({pool, connection});
    }
    ~HeldReaderScope() { t_heldReaders.pop_back(); }
    HeldReaderScope(const HeldReaderScope&) = delete;
    HeldReaderScope& operator=(const HeldReaderScope&) = delete;
};

SQLiteConnection* heldReader(const SQLitePool* pool)
{
    for (const auto& held : t_heldReaders) {
        if (held.pool == pool) return held.connection;
    }
    return nullptr;
}

} // namespace

SQLitePool::SQLitePool(QString path, QString filePath, Configuration configuration)
    : m_path(std::move(path)), m_filePath(std::move(filePath)), m_configuration(std::move(configuration))
{
    if (m_configuration.maximumReaderCount < 1) m_configuration.maximumReaderCount = 1;
}

SQLitePool::~SQLitePool()
{
    // Readers first: the last connection to close folds the WAL back into the file.
    m_idleReaders.clear();
    m_writer.reset();
}

Result<std::shared_ptr<SQLitePool>> SQLitePool::make(const QString& path, Configuration configuration)
{
    if (path.isEmpty()) return std::unexpected(Error{SQLITE_CANTOPEN, QStringLiteral("no database path")});
    const QString filePath = QFileInfo(path).absoluteFilePath();
    std::shared_ptr<SQLitePool> pool(new SQLitePool(path, filePath, std::move(configuration)));
    if (pool->m_configuration.readOnly) {
        // The first reader proves the file can be read; it waits for the first read.
        auto reader = pool->takeReader();
        if (!reader) return std::unexpected(reader.error());
        pool->giveBackReader(std::move(*reader));
        return pool;
    }
    auto writer = SQLiteConnection::open(filePath, SQLiteConnection::Role::writer, pool->m_configuration);
    if (!writer) return std::unexpected(writer.error());
    pool->m_writer = std::move(*writer);
    return pool;
}

Result<void> SQLitePool::writeImpl(const std::function<Result<void>(Connection&)>& body, bool transaction)
{
    if (m_configuration.readOnly) return std::unexpected(*m_configuration.readOnly);
    if (m_writingThread.load() == std::this_thread::get_id()) {
        // Waiting for ourselves would never end.
        return std::unexpected(
            Error{SQLITE_MISUSE, QStringLiteral("a write cannot start inside another write")});
    }
    std::lock_guard lock(m_writerMutex);
    m_writingThread.store(std::this_thread::get_id());
    struct Release {
        SQLitePool* pool;
        ~Release()
        {
            pool->m_writer->rollbackIfNeeded();
            auto changes = pool->m_writer->takeCommittedChanges();
            if (!changes.isEmpty()) pool->notifyObservers(changes);
            pool->m_writingThread.store(std::thread::id());
        }
    } release{this};

    SQLiteConnection& writer = *m_writer;
    if (!transaction) {
        auto result = body(writer);
        if (writer.isInTransaction()) {
            writer.rollbackIfNeeded();
            if (result) {
                return std::unexpected(Error{SQLITE_MISUSE, QStringLiteral("a transaction was left open")});
            }
        }
        return result;
    }

    if (auto begun = writer.execute("BEGIN IMMEDIATE TRANSACTION"); !begun) return begun;
    auto result = body(writer);
    if (!result) {
        writer.rollbackIfNeeded();
        return result;
    }
    if (auto committed = writer.execute("COMMIT TRANSACTION"); !committed) {
        writer.rollbackIfNeeded();
        return committed;
    }
    return {};
}

Result<std::unique_ptr<SQLiteConnection>> SQLitePool::takeReader()
{
    std::unique_lock lock(m_readersMutex);
    for (;;) {
        if (!m_idleReaders.empty()) {
            auto reader = std::move(m_idleReaders.back());
            m_idleReaders.pop_back();
            return reader;
        }
        if (m_openReaders < m_configuration.maximumReaderCount) break;
        m_readerReturned.wait(lock);
    }
    ++m_openReaders;
    lock.unlock();

    auto reader = SQLiteConnection::open(m_filePath, SQLiteConnection::Role::reader, m_configuration);
    if (!reader) {
        lock.lock();
        --m_openReaders;
        m_readerReturned.notify_one();
    }
    return reader;
}

void SQLitePool::giveBackReader(std::unique_ptr<SQLiteConnection> reader)
{
    std::lock_guard lock(m_readersMutex);
    if (reader->isInTransaction()) {
        // A reader that cannot leave its transaction would pin an old snapshot: close it.
        reader.reset();
        --m_openReaders;
    } else {
        m_idleReaders.push_back(std::move(reader));
    }
    m_readerReturned.notify_one();
}

Result<void> SQLitePool::readRecording(const std::function<Result<void>(Connection&)>& body, Region* region)
{
    if (auto* held = heldReader(this)) return body(*held);

    auto taken = takeReader();
    if (!taken) return std::unexpected(taken.error());
    std::unique_ptr<SQLiteConnection> reader = std::move(*taken);

    Result<void> result;
    if (auto begun = reader->execute("BEGIN DEFERRED TRANSACTION"); !begun) {
        result = begun;
    } else {
        reader->setReadRecorder(region);
        {
            HeldReaderScope scope(this, reader.get());
            result = body(*reader);
        }
        reader->setReadRecorder(nullptr);
        auto ended = reader->execute("COMMIT TRANSACTION");
        if (!ended) reader->rollbackIfNeeded();
        if (result && !ended) result = ended;
    }
    giveBackReader(std::move(reader));
    return result;
}

Result<void> SQLitePool::readImpl(const std::function<Result<void>(Connection&)>& body)
{
    return readRecording(body, nullptr);
}

Observation SQLitePool::observeImpl(std::function<Result<void>(Connection&)> fetch,
                                    std::function<void()> deliver, std::function<void(const Error&)> onError,
                                    AfterFailedRead afterFailure)
{
    auto observer =
        std::make_shared<DatabaseObserver>(std::move(fetch), std::move(deliver), onError, afterFailure);
    {
        // Registered before its first read, so no commit from now on can be missed.
        std::lock_guard lock(m_observersMutex);
        m_observers.push_back(observer);
    }
    auto self = std::static_pointer_cast<SQLitePool>(shared_from_this());
    observer->start(self, observationExecutor());
    std::weak_ptr<SQLitePool> weakPool = self;
    return Observation([observer, weakPool] {
        observer->stop();
        if (auto pool = weakPool.lock()) pool->removeObserver(observer.get());
    });
}

std::shared_ptr<BackgroundExecutor> SQLitePool::observationExecutor()
{
    if (m_configuration.executor) return m_configuration.executor;
    std::lock_guard lock(m_observersMutex);
    if (!m_observationExecutor)
        m_observationExecutor = std::make_shared<ThreadPoolExecutor>(1, "tulvo.observe");
    return m_observationExecutor;
}

void SQLitePool::removeObserver(const DatabaseObserver* observer)
{
    std::lock_guard lock(m_observersMutex);
    std::erase_if(m_observers, [observer](const auto& entry) { return entry.get() == observer; });
}

void SQLitePool::notifyObservers(const Region& changes)
{
    std::vector<std::shared_ptr<DatabaseObserver>> observers;
    {
        std::lock_guard lock(m_observersMutex);
        observers = m_observers;
    }
    for (const auto& observer : observers)
        observer->databaseDidCommit(changes);
}

} // namespace tulvo::db
