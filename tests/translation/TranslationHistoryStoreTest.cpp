// The history store over a real file in a temporary folder: what one record writes, when the file is
// rewritten, what survives a broken file, and what lands in the translation log when the file cannot
// be written.

#include "translation/TranslationHistoryStore.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>
#include <thread>

namespace tulvo {

namespace history_store_test {

constexpr TimePoint kNow = 1'750'000'000;
constexpr TimePoint kDay = 86'400;

TranslationHistoryEntry entry(const QString& id, TimePoint createdAt = kNow,
                              const QString& source = QString())
{
    return {id,
            source.isEmpty() ? u"source "_qs + id : source,
            u"translation "_qs + id,
            u"de"_qs,
            u"en"_qs,
            u"E"_qs,
            createdAt,
            false};
}

QByteArray line(const TranslationHistoryEntry& e)
{
    return QJsonDocument(e.toJson()).toJson(QJsonDocument::Compact) + '\n';
}

unsigned mode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QStringList ids(const std::vector<TranslationHistoryEntry>& entries)
{
    QStringList result;
    for (const auto& e : entries)
        result << e.id;
    return result;
}

class TranslationHistoryStoreTest : public ::testing::Test {
protected:
    TranslationHistoryStoreTest() { executor.setRunsAtOnce(true); }

    QString dataFolder() const { return root.filePath(u"data/Tulvo"_qs); }
    QString historyPath() const { return QDir(dataFolder()).filePath(u"translation-history.jsonl"_qs); }
    QString logFolder() const { return root.filePath(u"state/Tulvo"_qs); }

    TranslationHistoryStore& open(std::optional<QString> folder)
    {
        store = std::make_unique<TranslationHistoryStore>(
            TranslationHistoryStore::Deps{executor, clock, std::move(folder), logFolder()});
        return *store;
    }
    TranslationHistoryStore& open() { return open(dataFolder()); }

    void writeFile(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray fileBytes() const
    {
        QFile file(historyPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The ids of the file's lines, oldest first.
    QStringList fileIds() const
    {
        QStringList result;
        for (const QByteArray& text : fileBytes().split('\n'))
            if (!text.isEmpty()) result << QJsonDocument::fromJson(text).object().value(u"id"_qs).toString();
        return result;
    }

    QByteArray logBytes() const
    {
        QFile file(QDir(logFolder()).filePath(u"translation.log"_qs));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    ManualClock clock{kNow};
    ManualExecutor executor;
    std::unique_ptr<TranslationHistoryStore> store;
};

TEST_F(TranslationHistoryStoreTest, FirstRecordMakesAPrivateFolderAndFile)
{
    open().append(entry(u"1"_qs));
    EXPECT_EQ(ids(store->entries(0)), QStringList{u"1"_qs});
    EXPECT_EQ(fileBytes(), line(entry(u"1"_qs)));
    EXPECT_EQ(mode(historyPath()), 0600u);
    EXPECT_EQ(mode(dataFolder()), 0700u);

    // Later records are appended: the file stays oldest first.
    store->append(entry(u"2"_qs, kNow + 1));
    EXPECT_EQ(fileIds(), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(ids(store->entries(0)), (QStringList{u"2"_qs, u"1"_qs}));
}

TEST_F(TranslationHistoryStoreTest, EachEntryIsOneLineOfUtf8)
{
    const auto twoLines = entry(u"1"_qs, kNow, u"\u65E5\u672C\nzweite Zeile"_qs);
    open().append(twoLines);
    const QByteArray bytes = fileBytes();
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_TRUE(bytes.contains("\xE6\x97\xA5\xE6\x9C\xAC\\nzweite Zeile"));
    open();
    EXPECT_EQ(store->entries(0).front().source, twoLines.source);
}

TEST_F(TranslationHistoryStoreTest, RecordingReturnsBeforeTheQueueRuns)
{
    executor.setRunsAtOnce(false);
    open().append(entry(u"1"_qs));
    EXPECT_FALSE(QFile::exists(historyPath()));
    while (executor.runNext()) {
    }
    EXPECT_EQ(fileIds(), QStringList{u"1"_qs});
}

TEST_F(TranslationHistoryStoreTest, BlankTextsAreNotRecorded)
{
    auto blankTranslation = entry(u"1"_qs);
    blankTranslation.translation = u" \n\t"_qs;
    auto blankSource = entry(u"2"_qs);
    blankSource.source = u"\u2028 "_qs;
    open().append(blankTranslation);
    store->append(blankSource);
    EXPECT_TRUE(store->entries(0).empty());
    EXPECT_FALSE(QFile::exists(historyPath()));
}

TEST_F(TranslationHistoryStoreTest, RepeatsOfTheEightNewestAreNotRecordedAgain)
{
    open();
    for (int i = 1; i <= 9; ++i)
        store->append(entry(QString::number(i), kNow + i));
    const QByteArray before = fileBytes();

    // The newest again, with another id, time, language and word flag.
    auto newest = entry(u"9"_qs, kNow + 100);
    newest.id = u"again"_qs;
    newest.sourceLanguage = std::nullopt;
    newest.isWord = true;
    store->append(newest);
    // The eighth newest.
    auto eighth = entry(u"2"_qs, kNow + 100);
    eighth.id = u"again2"_qs;
    store->append(eighth);
    EXPECT_EQ(store->entries(0).size(), 9u);
    EXPECT_EQ(fileBytes(), before);

    // The ninth newest is far enough back to be recorded.
    auto ninth = entry(u"1"_qs, kNow + 100);
    ninth.id = u"again3"_qs;
    store->append(ninth);
    EXPECT_EQ(store->entries(0).front().id, u"again3"_qs);
    EXPECT_EQ(fileIds().last(), u"again3"_qs);
}

TEST_F(TranslationHistoryStoreTest, PassingTheTrimThresholdKeepsTheNewestMaximum)
{
    QByteArray content;
    for (int i = 0; i < TranslationHistoryStore::kTrimThreshold - 1; ++i)
        content += line(entry(QString::number(i), kNow - 5000 + i));
    writeFile(content);

    // Up to the threshold a record is appended.
    open().append(entry(u"new1"_qs));
    EXPECT_EQ(fileIds().size(), TranslationHistoryStore::kTrimThreshold);

    store->append(entry(u"new2"_qs, kNow + 1));
    const auto kept = store->entries(0);
    ASSERT_EQ(kept.size(), std::size_t(TranslationHistoryPruning::maximumEntries));
    EXPECT_EQ(kept.front().id, u"new2"_qs);
    const QStringList file = fileIds();
    ASSERT_EQ(file.size(), TranslationHistoryPruning::maximumEntries);
    // Oldest first: the 201 oldest went.
    EXPECT_EQ(file.first(), u"201"_qs);
    EXPECT_EQ(file.last(), u"new2"_qs);
}

TEST_F(TranslationHistoryStoreTest, BrokenLinesAreSkippedAndDroppedAtTheNextRewrite)
{
    auto noWord = entry(u"noWord"_qs).toJson();
    noWord.remove(u"isWord"_qs);
    writeFile(line(entry(u"a"_qs, kNow - 2)) + "\n" + "{not json\n" +
              QJsonDocument(noWord).toJson(QJsonDocument::Compact) + "\n" + "[1, 2]\n" +
              line(entry(u"b"_qs, kNow - 1)).chopped(1));
    open();
    EXPECT_EQ(ids(store->entries(0)), (QStringList{u"b"_qs, u"a"_qs}));
    store->remove(u"nobody"_qs);
    EXPECT_EQ(fileBytes(), line(entry(u"a"_qs, kNow - 2)) + line(entry(u"b"_qs, kNow - 1)));
}

TEST_F(TranslationHistoryStoreTest, ARecordAfterAnUnterminatedLastLineKeepsBoth)
{
    writeFile(line(entry(u"a"_qs, kNow - 1)).chopped(1));
    open().append(entry(u"b"_qs));
    EXPECT_EQ(fileIds(), (QStringList{u"a"_qs, u"b"_qs}));
    // As a later launch reads it.
    open();
    EXPECT_EQ(ids(store->entries(0)), (QStringList{u"b"_qs, u"a"_qs}));
}

TEST_F(TranslationHistoryStoreTest, TimesThatCannotBeReadBecomeTheLoadingTime)
{
    auto plain = entry(u"plain"_qs).toJson();
    plain.insert(u"createdAt"_qs, u"2025-03-04T05:06:07Z"_qs);
    auto word = entry(u"word"_qs).toJson();
    word.insert(u"createdAt"_qs, u"soon"_qs);
    writeFile(QJsonDocument(plain).toJson(QJsonDocument::Compact) + "\n" +
              QJsonDocument(word).toJson(QJsonDocument::Compact) + "\n");
    const auto loaded = open().entries(0);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id, u"word"_qs);
    EXPECT_DOUBLE_EQ(loaded[0].createdAt, kNow);
    EXPECT_DOUBLE_EQ(loaded[1].createdAt, 1'741'064'767.0);
}

TEST_F(TranslationHistoryStoreTest, RetentionHidesOldEntriesUntilPruned)
{
    writeFile(line(entry(u"old"_qs, kNow - 31 * kDay)) + line(entry(u"recent"_qs, kNow - kDay)));
    open();
    EXPECT_EQ(ids(store->entries(30)), QStringList{u"recent"_qs});
    EXPECT_EQ(fileIds(), (QStringList{u"old"_qs, u"recent"_qs}));

    store->prune(30);
    EXPECT_EQ(fileIds(), QStringList{u"recent"_qs});
    EXPECT_EQ(ids(store->entries(0)), QStringList{u"recent"_qs});
}

TEST_F(TranslationHistoryStoreTest, APruneThatDropsNothingLeavesTheFileAlone)
{
    // Out of time order, with a broken line that any rewrite would drop.
    const QByteArray content =
        line(entry(u"newer"_qs, kNow - 1)) + "broken\n" + line(entry(u"older"_qs, kNow - 2));
    writeFile(content);
    open().prune(30);
    EXPECT_EQ(fileBytes(), content);
    // The memory keeps the file's order, newest line first.
    EXPECT_EQ(ids(store->entries(0)), (QStringList{u"newer"_qs, u"older"_qs}));
}

TEST_F(TranslationHistoryStoreTest, RemovingEntries)
{
    writeFile(line(entry(u"a"_qs, kNow - 3)) + line(entry(u"b"_qs, kNow - 2)) +
              line(entry(u"a"_qs, kNow - 1)));
    open().remove(u"a"_qs);
    EXPECT_EQ(ids(store->entries(0)), QStringList{u"b"_qs});
    EXPECT_EQ(fileIds(), QStringList{u"b"_qs});

    store->removeAll();
    EXPECT_TRUE(store->entries(0).empty());
    EXPECT_TRUE(QFile::exists(historyPath()));
    EXPECT_EQ(QFileInfo(historyPath()).size(), 0);
}

TEST_F(TranslationHistoryStoreTest, WithoutAFolderTheHistoryStaysInMemory)
{
    open(std::nullopt).append(entry(u"1"_qs));
    store->removeAll();
    store->append(entry(u"2"_qs));
    EXPECT_EQ(ids(store->entries(0)), QStringList{u"2"_qs});
    EXPECT_FALSE(store->filePath().has_value());
    EXPECT_FALSE(QDir(root.path()).exists(u"data"_qs));
}

TEST_F(TranslationHistoryStoreTest, WriteFailuresGoToTheLogWithoutTheTexts)
{
    // The data folder's parent is a file: the folder cannot be made.
    QFile blocker(root.filePath(u"data"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    open().append(entry(u"1"_qs, kNow, u"very secret words"_qs));
    EXPECT_EQ(ids(store->entries(0)), QStringList{u"1"_qs});
    store->remove(u"nobody"_qs);

    const QByteArray log = logBytes();
    EXPECT_TRUE(log.contains("note  history append failed: ")) << log.constData();
    EXPECT_TRUE(log.contains("note  history rewrite failed: ")) << log.constData();
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_FALSE(log.contains("translation 1"));
}

TEST_F(TranslationHistoryStoreTest, AppendsNeverWriteThroughALink)
{
    const QString elsewhere = root.filePath(u"elsewhere.txt"_qs);
    {
        QFile target(elsewhere);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("keep\n");
    }
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    ASSERT_TRUE(QFile::link(elsewhere, historyPath()));

    open().append(entry(u"1"_qs));
    EXPECT_EQ(ids(store->entries(0)), QStringList{u"1"_qs});
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("keep\n"));
    EXPECT_TRUE(logBytes().contains("history append failed: "));
}

TEST_F(TranslationHistoryStoreTest, RecordsFromManyThreadsAreAllKept)
{
    ThreadPoolExecutor pool(4);
    TranslationHistoryStore shared({pool, clock, dataFolder(), logFolder()});
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                shared.append(entry(QString::number(t * kEach + i)));
        });
    for (auto& thread : threads)
        thread.join();
    // A read waits for the records queued before it.
    EXPECT_EQ(shared.entries(0).size(), std::size_t(kThreads * kEach));
    EXPECT_EQ(fileIds().size(), kThreads * kEach);
}

} // namespace history_store_test

} // namespace tulvo
