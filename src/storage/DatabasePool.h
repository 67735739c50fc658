#pragma once

// Part of the database layer's internals: the pool behind db::Pool. One writer connection guarded
// by a mutex, reader connections opened on demand up to the configured number, and the live
// observations that re-read after each commit which changed what they read.

#include "core/Lifetime.h"
#include "storage/Database.h"
#include "storage/DatabaseConnection.h"
#include "storage/DatabaseRegion.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tulvo::db {

class DatabaseObserver;

class SQLitePool final : public Pool {
public:
    static Result<std::shared_ptr<SQLitePool>> make(const QString& path, Configuration configuration);
    ~SQLitePool() override;

    const QString& filePath() const { return m_path; }

    // A read whose statements add what they read to `region`.
    Result<void> readRecording(const std::function<Result<void>(Connection&)>& body, Region* region);

    void removeObserver(const DatabaseObserver* observer);

    // Where observations re-read: the configured executor, else a one-thread executor of the pool's
    // own, made on first use.
    std::shared_ptr<BackgroundExecutor> observationExecutor();

protected:
    Result<void> writeImpl(const std::function<Result<void>(Connection&)>& body, bool transaction) override;
    Result<void> readImpl(const std::function<Result<void>(Connection&)>& body) override;
    Observation observeImpl(std::function<Result<void>(Connection&)> fetch, std::function<void()> deliver,
                            std::function<void(const Error&)> onError, AfterFailedRead afterFailure) override;

private:
    SQLitePool(QString path, QString filePath, Configuration configuration);

    Result<std::unique_ptr<SQLiteConnection>> takeReader();
    void giveBackReader(std::unique_ptr<SQLiteConnection> reader);
    void notifyObservers(const Region& changes);

    QString m_path;     // as given
    QString m_filePath; // absolute, so later readers open the same file
    Configuration m_configuration;

    std::mutex m_writerMutex;
    std::unique_ptr<SQLiteConnection> m_writer;
    std::atomic<std::thread::id> m_writingThread;

    std::mutex m_readersMutex;
    std::condition_variable m_readerReturned;
    std::vector<std::unique_ptr<SQLiteConnection>> m_idleReaders;
    int m_openReaders = 0;

    std::mutex m_observersMutex;
    std::vector<std::shared_ptr<DatabaseObserver>> m_observers;
    std::shared_ptr<BackgroundExecutor> m_observationExecutor;

    friend class Pool;
};

// One live observation. No thread waits for changes: the fetch runs on the background executor, once
// at the start and again after each commit that changed what the last fetch read (after a failed
// read it does not end on: after any commit), one read at a time, and hands the result on from there.
class DatabaseObserver : public std::enable_shared_from_this<DatabaseObserver> {
public:
    DatabaseObserver(std::function<Result<void>(Connection&)> fetch, std::function<void()> deliver,
                     std::function<void(const Error&)> onError, AfterFailedRead afterFailure);

    // Posts the first read to `executor`. The observation holds the pool until it is stopped.
    void start(std::shared_ptr<SQLitePool> pool, std::shared_ptr<BackgroundExecutor> executor);
    // Ends the observation. After it returns (from any thread but the observation's own delivery)
    // nothing is delivered any more.
    void stop();
    // Called by the writer after each commit, with what it changed.
    void databaseDidCommit(const Region& changes);

private:
    // Whether a read must be posted now; marks it posted.
    bool claimReadLocked();
    void postRead();
    // Reads and delivers for as long as commits keep changing what was read.
    void readWhileDirty();

    std::function<Result<void>(Connection&)> m_fetch;
    std::function<void()> m_deliver;
    std::function<void(const Error&)> m_onError;
    AfterFailedRead m_afterFailure;

    std::mutex m_mutex;
    bool m_stopped = false;
    bool m_dirty = true;
    bool m_fetching = false;
    bool m_posted = false; // a read is posted or running
    bool m_hasRegion = false;
    Region m_region;
    Region m_changedDuringFetch;
    std::shared_ptr<SQLitePool> m_pool;
    std::shared_ptr<BackgroundExecutor> m_executor;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo::db
