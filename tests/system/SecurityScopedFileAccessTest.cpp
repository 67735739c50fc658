#include "system/SecurityScopedFileAccess.h"

#include "core/UTI.h"
#include "diagnostics/LaunchDiagnosticsTesting.h"
#include "fakes/FakeSecurityScopedBookmarkPlatform.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace tulvo::testing {

namespace scoped_access_test {

// Counts every call; a store in use would show up here.
class CountingBookmarkStore final : public FileBookmarkStoring {
public:
    ScopedBookmarkAccess beginAccess(const std::vector<QString>&) override
    {
        ++calls;
        return {};
    }
    void save(const Bookmarks&) override { ++calls; }
    Bookmarks bookmarks(const std::vector<QString>&) override
    {
        ++calls;
        return {};
    }
    std::int64_t count() override
    {
        ++calls;
        return 7;
    }
    void pruneUnreferenced() override { ++calls; }

    std::atomic<int> calls = 0;
};

// A bookmark table in memory: a stored bookmark opens its path scoped, under a URL of its own, and
// every started access is counted until it is stopped.
class MemoryBookmarkStore final : public FileBookmarkStoring {
public:
    // Counts the paths of one request as stopped.
    class RecordedStop final : public ScopedBookmarkStopping {
    public:
        RecordedStop(MemoryBookmarkStore& store, std::shared_ptr<std::vector<QString>> started)
            : m_store(store), m_started(std::move(started))
        {
        }
        void stop() const override
        {
            std::lock_guard guard(m_store.lock);
            for (const QString& path : *m_started)
                m_store.stopped.push_back(path);
        }

    private:
        MemoryBookmarkStore& m_store;
        std::shared_ptr<std::vector<QString>> m_started;
    };

    ScopedBookmarkAccess beginAccess(const std::vector<QString>& paths) override
    {
        // The store works outside the access's lock: asking the access again from here must not hang.
        if (owner) {
            EXPECT_TRUE(owner->storedCount().has_value());
        }
        std::lock_guard guard(lock);
        ++beginCalls;
        ScopedBookmarkAccess access;
        auto started = std::make_shared<std::vector<QString>>();
        for (const QString& path : paths) {
            if (stored.contains(path)) {
                access.entries.push_back({QUrl(u"file:///resolved"_qs + path), true});
                started->push_back(path);
            } else {
                access.entries.push_back({QUrl::fromLocalFile(path), false});
            }
        }
        access.stopping = std::make_shared<RecordedStop>(*this, std::move(started));
        return access;
    }
    void save(const Bookmarks& bookmarks) override
    {
        std::lock_guard guard(lock);
        saves.push_back(bookmarks);
        for (const auto& [path, data] : bookmarks)
            stored.insert_or_assign(path, data);
    }
    Bookmarks bookmarks(const std::vector<QString>& paths) override
    {
        std::lock_guard guard(lock);
        bookmarkQueries.push_back(paths);
        Bookmarks found;
        for (const QString& path : paths)
            if (const auto it = stored.find(path); it != stored.end()) found.insert(*it);
        return found;
    }
    std::int64_t count() override
    {
        std::lock_guard guard(lock);
        return static_cast<std::int64_t>(stored.size());
    }
    void pruneUnreferenced() override
    {
        std::lock_guard guard(lock);
        ++prunes;
    }

    // The access this store was handed to, when the test asks it from inside the store.
    const SecurityScopedFileAccess* owner = nullptr;
    std::mutex lock;
    Bookmarks stored;
    std::vector<Bookmarks> saves;
    std::vector<std::vector<QString>> bookmarkQueries;
    std::vector<QString> stopped;
    int beginCalls = 0;
    int prunes = 0;
};

Representation fileItem(const QString& path)
{
    return {UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()};
}

} // namespace scoped_access_test

TEST(SecurityScopedFileAccess, TheDirectChannelHandsOutPlainFileURLsAndNeverTouchesAStore)
{
    SecurityScopedFileAccess access;
    ASSERT_FALSE(access.isNeeded());
    auto store = std::make_shared<scoped_access_test::CountingBookmarkStore>();
    access.setStore(store);

    const auto handle = access.begin({u"/home/me/a b.png"_qs, u"/tmp/x.mov"_qs});
    EXPECT_FALSE(handle.scoped.has_value());
    EXPECT_EQ(handle.accesses, (std::vector<SecurityScopedFileAccess::Access>{
                                   {QUrl::fromLocalFile(u"/home/me/a b.png"_qs), false},
                                   {QUrl::fromLocalFile(u"/tmp/x.mov"_qs), false}}));
    EXPECT_EQ(handle.urls(), (std::vector<QUrl>{QUrl::fromLocalFile(u"/home/me/a b.png"_qs),
                                                QUrl::fromLocalFile(u"/tmp/x.mov"_qs)}));
    handle.stop();

    EXPECT_TRUE(access.begin({}).accesses.empty());
    EXPECT_EQ(access.storedCount(), std::nullopt);
    EXPECT_TRUE(access.inaccessible({u"/a"_qs, u"/a"_qs}).empty());
    access.pruneUnreferenced();
    access.mint(QUrl::fromLocalFile(u"/tmp/x.mov"_qs));
    access.captureFromPasteboard({Representation{UTI::fileURL, "file:///tmp/x.mov"}});

    EXPECT_EQ(store->calls, 0);
}

TEST(SecurityScopedFileAccess, WithAccessRunsTheBodyOnTheOpenedPathsAndPassesItsResultOrErrorOn)
{
    const SecurityScopedFileAccess access;
    const auto count = access.withAccess({u"/a"_qs, u"/b"_qs},
                                         [](const std::vector<SecurityScopedFileAccess::Access>& accesses) {
                                             EXPECT_EQ(accesses.size(), 2u);
                                             EXPECT_EQ(accesses.at(1).url, QUrl::fromLocalFile(u"/b"_qs));
                                             return accesses.size();
                                         });
    EXPECT_EQ(count, 2u);

    EXPECT_THROW(
        access.withAccess({u"/a"_qs}, [](const auto&) -> int { throw std::runtime_error("body failed"); }),
        std::runtime_error);
}

// The sandboxed channel's logic, run as that build with a bookmark platform of the test's own.
// Launch-log lines written before the log file exists go to a file the test reads.
class SecurityScopedFileAccessStoreChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        logPath = temporary.filePath(u"stderr.txt"_qs);
        logFD =
            ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(logFD, 0);
        LaunchDiagnostics::testing::reset({temporary.filePath(u"logs"_qs), {}, {}, logFD});
        store->owner = &access;
    }

    void TearDown() override
    {
        LaunchDiagnostics::testing::reset({});
        if (logFD >= 0) ::close(logFD);
    }

    void configureStore() { access.setStore(store); }

    QString logText() const
    {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir temporary;
    QString logPath;
    int logFD = -1;
    std::shared_ptr<FakeSecurityScopedBookmarkPlatform> platform =
        std::make_shared<FakeSecurityScopedBookmarkPlatform>();
    std::shared_ptr<scoped_access_test::MemoryBookmarkStore> store =
        std::make_shared<scoped_access_test::MemoryBookmarkStore>();
    // Run as the sandboxed channel, with the test's bookmark platform.
    SecurityScopedFileAccess access{BuildTarget::tulvoAppStore, platform};
};

TEST_F(SecurityScopedFileAccessStoreChannelTest,
       BeforeAStoreIsConfiguredEverythingIsPlainButBookmarksAreNeeded)
{
    EXPECT_TRUE(access.isNeeded());

    const auto handle = access.begin({u"/docs/a.txt"_qs});
    EXPECT_FALSE(handle.scoped.has_value());
    EXPECT_EQ(handle.accesses, (std::vector<SecurityScopedFileAccess::Access>{
                                   {QUrl::fromLocalFile(u"/docs/a.txt"_qs), false}}));
    EXPECT_EQ(access.storedCount(), std::nullopt);
    EXPECT_TRUE(access.inaccessible({u"/docs/a.txt"_qs}).empty());
    access.captureFromPasteboard({scoped_access_test::fileItem(u"/docs/a.txt"_qs)});
    access.mint(QUrl::fromLocalFile(u"/docs/a.txt"_qs));

    EXPECT_TRUE(platform->requested().empty());
    EXPECT_TRUE(store->saves.empty());
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, ACopyMintsOneBookmarkPerFilePathAndSavesThemInOneCall)
{
    configureStore();
    platform->failFor(u"/gone/missing.pdf"_qs);

    access.captureFromPasteboard({
        scoped_access_test::fileItem(u"/docs/a b.txt"_qs),
        Representation{UTI::url, "https://example.com/page"},
        Representation{UTI::plainText, "file:///docs/not-a-url-item.txt"},
        scoped_access_test::fileItem(u"/gone/missing.pdf"_qs),
        scoped_access_test::fileItem(u"/docs/b.png"_qs),
        // The same path again: its bookmark replaces the earlier one.
        scoped_access_test::fileItem(u"/docs/a b.txt"_qs),
    });

    ASSERT_EQ(platform->requested().size(), 4u);
    ASSERT_EQ(store->saves.size(), 1u);
    const FileBookmarkStoring::Bookmarks& saved = store->saves.front();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.at(u"/docs/a b.txt"_qs), QByteArray("bookmark:file:///docs/a%20b.txt#4"));
    EXPECT_EQ(saved.at(u"/docs/b.png"_qs), QByteArray("bookmark:file:///docs/b.png#3"));
    EXPECT_TRUE(logText().contains(u"[sandbox] bookmark mint failed for missing.pdf: fileNotFound\n"_qs))
        << logText().toStdString();
    EXPECT_EQ(access.storedCount(), 2);
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, ACopyWithoutFilesOrWithOnlyFailuresSavesNothing)
{
    configureStore();
    access.captureFromPasteboard({Representation{UTI::url, "https://example.com/"},
                                  Representation{UTI::url, "mailto:me@example.com"}});
    access.captureFromPasteboard({});
    EXPECT_TRUE(platform->requested().empty());

    platform->failFor(u"/gone/x.txt"_qs);
    access.captureFromPasteboard({scoped_access_test::fileItem(u"/gone/x.txt"_qs)});
    EXPECT_EQ(platform->requested().size(), 1u);
    EXPECT_TRUE(store->saves.empty());
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, MintSavesTheOneBookmarkOrLogsTheFileNameWithoutTheError)
{
    configureStore();
    access.mint(QUrl::fromLocalFile(u"/media/Recording 1.mov"_qs));
    ASSERT_EQ(store->saves.size(), 1u);
    EXPECT_EQ(store->saves.front(),
              (FileBookmarkStoring::Bookmarks{
                  {u"/media/Recording 1.mov"_qs, QByteArray("bookmark:file:///media/Recording%201.mov#1")}}));

    platform->failFor(u"/media/gone.mov"_qs);
    access.mint(QUrl::fromLocalFile(u"/media/gone.mov"_qs));
    EXPECT_EQ(store->saves.size(), 1u);
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"[sandbox] mint failed for gone.mov\n"_qs)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"fileNotFound"_qs));
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, BeginOpensThroughTheStoreAndStopEndsExactlyWhatItStarted)
{
    configureStore();
    store->stored.insert({u"/docs/kept.txt"_qs, "data"});

    const auto handle = access.begin({u"/docs/other.txt"_qs, u"/docs/kept.txt"_qs});
    ASSERT_TRUE(handle.scoped.has_value());
    EXPECT_EQ(handle.accesses, (std::vector<SecurityScopedFileAccess::Access>{
                                   {QUrl::fromLocalFile(u"/docs/other.txt"_qs), false},
                                   {QUrl(u"file:///resolved/docs/kept.txt"_qs), true}}));
    EXPECT_TRUE(store->stopped.empty());
    handle.stop();
    EXPECT_EQ(store->stopped, (std::vector<QString>{u"/docs/kept.txt"_qs}));

    const auto empty = access.begin({});
    EXPECT_TRUE(empty.scoped.has_value());
    EXPECT_TRUE(empty.accesses.empty());
    EXPECT_EQ(store->beginCalls, 2);
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, WithAccessStopsAlsoWhenTheBodyThrows)
{
    configureStore();
    store->stored.insert({u"/docs/kept.txt"_qs, "data"});

    EXPECT_THROW(access.withAccess({u"/docs/kept.txt"_qs},
                                   [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) {
                                       EXPECT_TRUE(accesses.at(0).isScoped);
                                       EXPECT_TRUE(store->stopped.empty());
                                       throw std::runtime_error("read failed");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(store->stopped, (std::vector<QString>{u"/docs/kept.txt"_qs}));
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, InaccessibleAsksOnceAndKeepsOrderAndRepeats)
{
    configureStore();
    store->stored.insert({u"/docs/kept.txt"_qs, "data"});

    const std::vector<QString> asked{u"/x"_qs, u"/docs/kept.txt"_qs, u"/x"_qs, u"/y"_qs};
    EXPECT_EQ(access.inaccessible(asked), (std::vector<QString>{u"/x"_qs, u"/x"_qs, u"/y"_qs}));
    EXPECT_EQ(store->bookmarkQueries, (std::vector<std::vector<QString>>{asked}));
    EXPECT_TRUE(access.inaccessible({}).empty());
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, CountAndPruneGoToTheStoreAndALaterStoreReplacesTheFirst)
{
    configureStore();
    store->stored.insert({u"/a"_qs, "1"});
    EXPECT_EQ(access.storedCount(), 1);
    access.pruneUnreferenced();
    EXPECT_EQ(store->prunes, 1);

    std::weak_ptr<scoped_access_test::MemoryBookmarkStore> first = store;
    auto second = std::make_shared<scoped_access_test::MemoryBookmarkStore>();
    access.setStore(second);
    store.reset();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(access.storedCount(), 0);
    access.mint(QUrl::fromLocalFile(u"/b"_qs));
    EXPECT_EQ(second->stored.size(), 1u);
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, TheDirectChannelIgnoresTheStoreAndMakesNoBookmarks)
{
    SecurityScopedFileAccess direct{BuildTarget::zembraDirect, platform};
    direct.setStore(store);
    direct.captureFromPasteboard({scoped_access_test::fileItem(u"/docs/a.txt"_qs)});
    direct.mint(QUrl::fromLocalFile(u"/docs/a.txt"_qs));
    EXPECT_FALSE(direct.begin({u"/docs/a.txt"_qs}).scoped.has_value());
    EXPECT_EQ(direct.storedCount(), std::nullopt);

    EXPECT_FALSE(direct.isNeeded());
    EXPECT_TRUE(platform->requested().empty());
    EXPECT_TRUE(store->saves.empty());
    EXPECT_EQ(store->beginCalls, 0);
}

TEST_F(SecurityScopedFileAccessStoreChannelTest, ThisSystemMakesNoBookmarksAndSaysSoInTheLaunchLog)
{
    SecurityScopedFileAccess system{BuildTarget::tulvoAppStore};
    system.setStore(store);
    system.captureFromPasteboard({scoped_access_test::fileItem(u"/docs/a.txt"_qs)});
    EXPECT_TRUE(store->saves.empty());
    EXPECT_TRUE(logText().contains(u"[sandbox] bookmark mint failed for a.txt: unavailable\n"_qs))
        << logText().toStdString();
}

} // namespace tulvo::testing
