#include "history/CaptureServices.h"

#include "AppTestApplication.h"
#include "AppTestServices.h"
#include "capture/ClipboardCaptureSink.h"
#include "core/CaptureConfig.h"
#include "core/Clock.h"
#include "core/StoreFailureCause.h"
#include "core/UTI.h"
#include "fakes/LogCapture.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/XvfbSession.h"
#include "pasteboard/ClipboardMonitor.h"
#include "platform/x11/X11Connection.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Database.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::testing {

namespace capture_services_test {

std::int64_t clipCount(ClipStoreSQLite& store)
{
    auto count = store.count(std::nullopt);
    return count ? *count : -1;
}

std::vector<ClipItem> clips(ClipStoreSQLite& store)
{
    auto page = store.page(SearchQuery{}, std::nullopt, false, 50, std::nullopt);
    return page ? page->items : std::vector<ClipItem>{};
}

QString textOf(ClipStoreSQLite& store, const ClipItem& item)
{
    auto text = store.plainText(item.id, 1000);
    return text && *text ? (*text)->text : QString();
}

// Puts a text on the display's clipboard as another application would.
bool copyWithXclip(const QString& text)
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) return false;
    const ChildRun run =
        runChild(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                 text.toUtf8(), 20.0, ChildOutput::discard);
    return run.finished && run.exitCode == 0;
}

// The permission bits of what stands at `path` itself (a link is not followed); -1 when nothing is.
int modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// A clip large enough to go to an attachment file, with a thumbnail.
CapturedClip clipWithAttachmentAndThumbnail()
{
    const QByteArray text(40000, 'x');
    return CapturedClip{ClipKind::text,
                        ClipSubkind::none,
                        {{UTI::plainText, text}},
                        QString::fromLatin1(text),
                        u"xxx"_qs,
                        u"hash-large"_qs,
                        std::nullopt,
                        QByteArray("png bytes"),
                        text.size(),
                        10.0};
}

// Every file below `folder`, links not followed.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Every file below `folder` with its bytes.
std::map<QString, QByteArray> contentsBelow(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    for (const QString& path : filesBelow(folder)) {
        QFile file(path);
        contents[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return contents;
}

// Leaves a history in `dataFolder` as a newer version would: one clip, and a migration this
// version does not know.
void makeNewerHistory(const QString& dataFolder)
{
    auto history = CaptureServices::openHistory(dataFolder, std::make_shared<SystemClock>());
    ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
    ASSERT_TRUE(history->store->ingest(clipWithAttachmentAndThumbnail()).has_value());
    ASSERT_TRUE(history->pool
                    ->write<void>([](db::Connection& c) {
                        return c.execute(
                            "INSERT INTO schema_migrations (identifier) VALUES ('v99_from_the_future')");
                    })
                    .has_value());
}

} // namespace capture_services_test

// The tests that record copies share one X server, started by the first of them.
class CaptureServicesTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        appTestApplication();
        ASSERT_TRUE(parent.isValid());
    }

    QString dataFolder() const { return parent.filePath(QStringLiteral("share/Tulvo")); }

    static inline SuiteXvfbSession x11;
    QTemporaryDir parent;
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    QStringList reports;
    CaptureServices::Reporter reporter = [this](const QString& message) { reports << message; };
};

// A history that cannot be opened says which step failed; people read the words they always read.
TEST_F(CaptureServicesTest, AHistoryThatCannotBeOpenedSaysWhichStepFailed)
{
    const QString folder = dataFolder();
    const auto makeFile = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    struct Case {
        const char* name;
        QString dataFolder;
        std::function<bool()> block;
        HistoryOpenError error;
        QString detail;
        QString text;
    };
    const QString thumbs = folder + QStringLiteral("/thumbs");
    const QString attachments = folder + QStringLiteral("/attachments");
    const QString blockedFolder = parent.filePath(QStringLiteral("file/Tulvo"));
    const std::vector<Case> cases{
        {"no data folder", QString(), [] { return true; }, HistoryOpenError::noDataFolder, QString(),
         QStringLiteral("There is no data folder")},
        {"a file stands in the data folder's way", blockedFolder,
         [&] { return makeFile(parent.filePath(QStringLiteral("file"))); },
         HistoryOpenError::dataFolderNotMade, blockedFolder,
         QStringLiteral("Cannot create the data folder ") + blockedFolder},
        {"a file stands where the thumbnails go", folder, [&] { return makeFile(thumbs); },
         HistoryOpenError::thumbnailsFolderNotMade, thumbs,
         QStringLiteral("Cannot create the thumbnail folder ") + thumbs},
        {"a file stands where the attachments go", folder,
         [&] { return QFile::remove(thumbs) && makeFile(attachments); },
         HistoryOpenError::attachmentsUnavailable, attachments,
         QStringLiteral("Cannot open the attachment folder: ") + attachments},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.block()) << c.name;
        const auto history = CaptureServices::openHistory(c.dataFolder, std::make_shared<SystemClock>());
        ASSERT_FALSE(history.has_value()) << c.name;
        EXPECT_EQ(history.error(), (HistoryOpenFailure{c.error, c.detail})) << c.name;
        EXPECT_EQ(history.error().text(*texts), c.text) << c.name;
    }

    // A folder where the database file goes: the database layer's own words follow.
    ASSERT_TRUE(QFile::remove(attachments));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Tulvo.sqlite")));
    const auto history = CaptureServices::openHistory(folder, std::make_shared<SystemClock>());
    ASSERT_FALSE(history.has_value());
    EXPECT_EQ(history.error().error, HistoryOpenError::databaseUnavailable);
    EXPECT_FALSE(history.error().detail.isEmpty());
    EXPECT_EQ(history.error().text(*texts),
              QStringLiteral("Cannot open the history database: ") + history.error().detail);
}

TEST_F(CaptureServicesTest, OpensTheHistoryInAPrivateDataFolderAndOpensItAgainLater)
{
    {
        auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
        ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
        ASSERT_NE(history->store, nullptr);
        ASSERT_TRUE(history->store->ingest(CapturedClip{ClipKind::text,
                                                        ClipSubkind::none,
                                                        {{UTI::plainText, "kept"}},
                                                        u"kept"_qs,
                                                        u"kept"_qs,
                                                        u"hash-kept"_qs,
                                                        std::nullopt,
                                                        std::nullopt,
                                                        4,
                                                        10.0}));
    }
    EXPECT_EQ(QFileInfo(dataFolder()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                       QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const QDir folder(dataFolder());
    EXPECT_TRUE(folder.exists(u"Tulvo.sqlite"_qs));
    EXPECT_TRUE(QFileInfo(folder.filePath(u"thumbs"_qs)).isDir());
    EXPECT_TRUE(QFileInfo(folder.filePath(u"attachments"_qs)).isDir());

    auto again = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
    ASSERT_TRUE(again.has_value()) << again.error().description().toStdString();
    EXPECT_EQ(capture_services_test::clipCount(*again->store), 1);
}

TEST_F(CaptureServicesTest, ANewHistoryIsTheOwnersAlone)
{
    using capture_services_test::modeOf;
    auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
    ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
    auto stored = history->store->ingest(capture_services_test::clipWithAttachmentAndThumbnail());
    ASSERT_TRUE(stored) << stored.error().description().toStdString();

    const QDir folder(dataFolder());
    for (const QString& name : {QString(), u"thumbs"_qs, u"attachments"_qs}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(folder.filePath(name)), 0700);
    }
    // The journal files exist while the history is open.
    for (const QString& name : {u"Tulvo.sqlite"_qs, u"Tulvo.sqlite-wal"_qs, u"Tulvo.sqlite-shm"_qs}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(folder.filePath(name)), 0600);
    }
    const QStringList thumbnails = capture_services_test::filesBelow(folder.filePath(u"thumbs"_qs));
    const QStringList attachments = capture_services_test::filesBelow(folder.filePath(u"attachments"_qs));
    ASSERT_EQ(thumbnails.size(), 1);
    ASSERT_EQ(attachments.size(), 1);
    for (const QString& file : thumbnails + attachments) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(modeOf(file), 0600);
        EXPECT_EQ(modeOf(QFileInfo(file).path()), 0700);
    }
}

TEST_F(CaptureServicesTest, AHistoryLeftOpenToOthersIsNarrowedWhenItOpens)
{
    using capture_services_test::modeOf;
    {
        auto first = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
        ASSERT_TRUE(first.has_value()) << first.error().description().toStdString();
    }
    const QDir folder(dataFolder());
    QFile notes(folder.filePath(u"notes.txt"_qs));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    // As an older version left it: folders 0755, files 0644.
    const QStringList folders{dataFolder(), folder.filePath(u"thumbs"_qs),
                              folder.filePath(u"attachments"_qs)};
    const QStringList files{folder.filePath(u"Tulvo.sqlite"_qs), folder.filePath(u"notes.txt"_qs)};
    for (const QString& path : folders)
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    for (const QString& path : files)
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    auto again = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
    ASSERT_TRUE(again.has_value()) << again.error().description().toStdString();
    for (const QString& path : folders) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(modeOf(path), 0700);
    }
    EXPECT_EQ(modeOf(folder.filePath(u"Tulvo.sqlite"_qs)), 0600);
    EXPECT_EQ(modeOf(folder.filePath(u"Tulvo.sqlite-wal"_qs)), 0600);
    // What else the user keeps there is theirs to decide.
    EXPECT_EQ(modeOf(folder.filePath(u"notes.txt"_qs)), 0644);
}

TEST_F(CaptureServicesTest, AThumbnailFolderThatIsALinkIsNotFollowedToNarrowIt)
{
    using capture_services_test::modeOf;
    const QString elsewhere = parent.filePath(u"elsewhere"_qs);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const QString thumbs = QDir(dataFolder()).filePath(u"thumbs"_qs);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(thumbs).constData()), 0);

    auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
    ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
    EXPECT_EQ(modeOf(elsewhere), 0755);
    EXPECT_EQ(modeOf(dataFolder()), 0700);
    // The thumbnails written there are still the owner's alone.
    auto stored = history->store->ingest(capture_services_test::clipWithAttachmentAndThumbnail());
    ASSERT_TRUE(stored) << stored.error().description().toStdString();
    const QStringList written = capture_services_test::filesBelow(elsewhere);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(modeOf(written.front()), 0600);
}

TEST_F(CaptureServicesTest, WithoutAUsableDataFolderItSaysSoAndBuildsNothing)
{
    QFile blocker(dataFolder());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dataFolder()).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CaptureServices services(x11AppServices(u":0"_qs).historyDeps(), reporter, CaptureConfig::defaults(),
                             dataFolder());
    EXPECT_EQ(services.store(), nullptr);
    EXPECT_EQ(services.monitor(), nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(u"The clipboard history is unavailable."_qs))
        << reports.front().toStdString();
}

// The history the process began opening on a thread of its own is the one the services take, and
// a failure of that opening is reported as the services' own would be.
TEST_F(CaptureServicesTest, AHistoryOpenedAheadIsTheOneTheServicesTake)
{
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        reports.clear();
        const QString folder = parent.filePath(opens ? u"open/Tulvo"_qs : u"blocked/Tulvo"_qs);
        if (!opens) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const CaptureServices::HistoryOpening opening =
            CaptureServices::openHistoryAhead(folder, std::make_shared<SystemClock>(), nullptr);
        ASSERT_TRUE(opening.valid());
        CaptureServices services(x11AppServices(u":4242"_qs).historyDeps(), reporter, folder, opening);
        ASSERT_EQ(opening.get().has_value(), opens);
        if (opens) {
            ASSERT_NE(services.store(), nullptr);
            EXPECT_EQ(services.store(), opening.get()->store);
            ASSERT_TRUE(services.store()->ingest(capture_services_test::clipWithAttachmentAndThumbnail()));
            EXPECT_EQ(capture_services_test::clipCount(*services.store()), 1);
            EXPECT_FALSE(services.historyFailure().has_value());
        } else {
            EXPECT_EQ(services.store(), nullptr);
            ASSERT_TRUE(services.historyFailure().has_value());
            EXPECT_EQ(*services.historyFailure(), opening.get().error().text(*texts));
            ASSERT_FALSE(reports.isEmpty());
            EXPECT_TRUE(reports.front().startsWith(u"The clipboard history is unavailable."_qs))
                << reports.front().toStdString();
        }
    }
}

TEST_F(CaptureServicesTest, WithoutADisplayTheHistoryOpensButCopiesAreNotRecorded)
{
    CaptureServices services(x11AppServices(u":4242"_qs).historyDeps(), reporter, CaptureConfig::defaults(),
                             dataFolder());
    EXPECT_NE(services.store(), nullptr);
    EXPECT_EQ(services.monitor(), nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(u"Copies are not recorded."_qs)) << reports.front().toStdString();
    EXPECT_TRUE(reports.front().contains(u":4242"_qs));
}

TEST_F(CaptureServicesTest, RecordsCopiesAndKeepsItsOwnCaptureWritesOutOfTheMonitor)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xclip"_qs).isEmpty()) << "xclip is not installed";
    auto session = x11.acquire();
    ASSERT_TRUE(session.has_value()) << session.error().toStdString();

    const AppServices app = x11AppServices((*session)->display());
    CaptureServices services(app.historyDeps(), reporter, CaptureConfig::defaults(), dataFolder());
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    ASSERT_NE(services.monitor(), nullptr);
    ASSERT_NE(services.pasteboard(), nullptr);
    ClipStoreSQLite& store = *services.store();
    // Screen captures reach the history through a sink over its store and the clipboard it reads.
    auto sink = std::make_unique<ClipboardCaptureSink>(services.store(), *services.pasteboard(),
                                                       *app.ownPasteboardWrites, app.fileAccess,
                                                       *app.mainQueue, *app.executor, app.clock);
    // Each stored copy is told on the main thread.
    QStringList told;
    const Subscription storedSubscription = services.subscribeStored([&](const ClipItem& item) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        told << item.preview;
    });

    ASSERT_TRUE(capture_services_test::copyWithXclip(u"first copy"_qs));
    ASSERT_TRUE(waitUntil([&] { return capture_services_test::clipCount(store) == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 20000));
    EXPECT_EQ(told, QStringList{u"first copy"_qs});
    EXPECT_EQ(capture_services_test::textOf(store, capture_services_test::clips(store).front()),
              u"first copy"_qs);

    // A screenshot goes into the history through the sink and onto the clipboard as our own write.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    int delivered = 0;
    sink->onDelivered = [&](const CaptureDelivery&) { ++delivered; };
    sink->deliver(png);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered == 1; }, 20000));

    // A later copy is recorded; by then the monitor has seen the screenshot's change and, had it taken
    // it for a copy, would have used the screenshot's clip again.
    ASSERT_TRUE(capture_services_test::copyWithXclip(u"second copy"_qs));
    ASSERT_TRUE(waitUntil([&] { return capture_services_test::clipCount(store) == 3; }));
    const auto all = capture_services_test::clips(store);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(capture_services_test::textOf(store, all[0]), u"second copy"_qs);
    EXPECT_EQ(all[1].subkind, ClipSubkind::screenshot);
    EXPECT_EQ(all[1].lastUsedAt, all[1].createdAt);

    // The sink first: it waits for the captures it is storing.
    sink.reset();
    services.shutdown();
    EXPECT_EQ(services.monitor(), nullptr);
}

TEST_F(CaptureServicesTest, TheGivenConfigurationDecidesWhatIsRecorded)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xclip"_qs).isEmpty()) << "xclip is not installed";
    auto session = x11.acquire();
    ASSERT_TRUE(session.has_value()) << session.error().toStdString();

    CaptureConfig paused = CaptureConfig::defaults();
    paused.isPaused = true;
    CaptureServices services(x11AppServices((*session)->display()).historyDeps(), reporter, paused,
                             dataFolder());
    ASSERT_NE(services.monitor(), nullptr);
    const int before = services.pasteboard()->changeCount();

    ASSERT_TRUE(capture_services_test::copyWithXclip(u"not while paused"_qs));
    ASSERT_TRUE(waitUntil([&] { return services.pasteboard()->changeCount() != before; }));
    services.monitor()->pollNow();
    services.monitor()->waitForPendingIngests();
    EXPECT_EQ(capture_services_test::clipCount(*services.store()), 0);
}

TEST_F(CaptureServicesTest, AHistoryOfANewerVersionOpensReadOnlyAndIsNeverWritten)
{
    capture_services_test::makeNewerHistory(dataFolder());
    const auto before = capture_services_test::contentsBelow(dataFolder());
    ASSERT_FALSE(before.empty());
    {
        auto history = CaptureServices::openHistory(dataFolder(), std::make_shared<SystemClock>());
        ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
        EXPECT_TRUE(history->readOnly);
        // What it holds can be read, the large text from its attachment too.
        const auto all = capture_services_test::clips(*history->store);
        ASSERT_EQ(all.size(), 1u);
        auto text = history->store->plainText(all.front().id, 100000);
        ASSERT_TRUE(text && *text);
        EXPECT_EQ((*text)->text.size(), 40000);

        // A copy is refused for a cause that never heals, before any file is written.
        CapturedClip another = capture_services_test::clipWithAttachmentAndThumbnail();
        another.representations.front().data[0] = 'y';
        another.contentHash = u"hash-another"_qs;
        auto refused = history->store->ingest(another);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(causeOf(refused.error()), StoreFailureCause::newerVersion);
        EXPECT_FALSE(history->store->hardDelete({all.front().id}).has_value());
    }
    // Not one byte of the newer version's files changed, and nothing was added beside them but
    // SQLite's index of the write-ahead log, which readers share and which holds no data.
    const auto after = capture_services_test::contentsBelow(dataFolder());
    for (const auto& [path, bytes] : before) {
        ASSERT_TRUE(after.contains(path)) << path.toStdString();
        EXPECT_TRUE(after.at(path) == bytes) << path.toStdString();
    }
    for (const auto& [path, bytes] : after) {
        const bool emptyLog = path.endsWith(u"-wal"_qs) && bytes.isEmpty();
        EXPECT_TRUE(before.contains(path) || emptyLog || path.endsWith(u"-shm"_qs)) << path.toStdString();
    }
}

TEST_F(CaptureServicesTest, AHistoryOfANewerVersionIsReportedAndEveryCopyIsRefusedAndLogged)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xclip"_qs).isEmpty()) << "xclip is not installed";
    capture_services_test::makeNewerHistory(dataFolder());
    auto session = x11.acquire();
    ASSERT_TRUE(session.has_value()) << session.error().toStdString();

    const LogCapture log(u"tulvo.capture"_qs);
    CaptureServices services(x11AppServices((*session)->display()).historyDeps(), reporter,
                             CaptureConfig::defaults(), dataFolder());
    EXPECT_EQ(reports, QStringList{u"The clipboard history was written by a newer version of Tulvo. It is "
                                   u"opened read-only, and new copies are not saved."_qs});
    EXPECT_EQ(services.ingestState(), IngestState::refusing(StoreFailureCause::newerVersion));
    ASSERT_NE(services.monitor(), nullptr);

    const int before = services.pasteboard()->changeCount();
    ASSERT_TRUE(capture_services_test::copyWithXclip(u"words of a copy"_qs));
    ASSERT_TRUE(waitUntil([&] { return services.pasteboard()->changeCount() != before; }));
    services.monitor()->pollNow();
    services.monitor()->waitForPendingIngests();
    EXPECT_EQ(capture_services_test::clipCount(*services.store()), 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines().front().startsWith(
        u"capture not stored: kind=text subkind=none bytes=15 error=database error %1: the database was "
        u"written by a newer version (v99_from_the_future)"_qs.arg(kNewerVersionCode)))
        << log.lines().front().toStdString();
    EXPECT_FALSE(log.lines().front().contains(u"words"_qs));
}

TEST_F(CaptureServicesTest, TheIngestStateReachesItsOwnerOnTheMainThreadWhenItChanges)
{
    auto session = x11.acquire();
    ASSERT_TRUE(session.has_value()) << session.error().toStdString();
    CaptureServices services(x11AppServices((*session)->display()).historyDeps(), reporter,
                             CaptureConfig::defaults(), dataFolder());
    ASSERT_NE(services.monitor(), nullptr);
    EXPECT_EQ(services.ingestState(), IngestState::writable());
    std::vector<IngestState> heard;
    bool onMainThread = true;
    const Subscription stateSubscription = services.subscribeIngestState([&](const IngestState& state) {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        heard.push_back(state);
    });

    // As the ingest queue reports, from its own thread: the same state twice, then a new one.
    const auto report = services.monitor()->ingestQueue().onStateChanged;
    ASSERT_TRUE(report);
    std::thread([&] {
        report(IngestState::refusing(StoreFailureCause::diskFull));
        report(IngestState::refusing(StoreFailureCause::diskFull));
        report(IngestState::writable());
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 20000));
    EXPECT_EQ(heard, (std::vector<IngestState>{IngestState::refusing(StoreFailureCause::diskFull),
                                               IngestState::writable()}));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(services.ingestState(), IngestState::writable());
}

} // namespace tulvo::testing
