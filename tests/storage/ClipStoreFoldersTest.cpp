#include "StoreFixture.h"
#include "storage/ClipSyncBookkeeping.h"

#include "core/SyncClocks.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>

namespace tulvo::testing {

namespace folders_test {

const QString kPendingSaves = QStringLiteral("snippetFolderPendingSaves");
const QString kTombstones = QStringLiteral("snippetFolderTombstones");
const QString kGraveyard = QStringLiteral("snippetFolderGraveyard");
const QString kPrefix = QStringLiteral("SnippetFolder_");

std::set<QString> asSet(const std::vector<QString>& ids)
{
    return {ids.begin(), ids.end()};
}

} // namespace folders_test

class ClipStoreFoldersTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { calls.push_back("local"); });
        store->setOnSnippetFolderMutation([this] { calls.push_back("folders"); });
    }

    // A sync_meta list as stored; a missing row gives nothing.
    std::optional<std::vector<QString>> list(const QString& key) const
    {
        auto value = scalar("SELECT value FROM sync_meta WHERE key = ?", {key});
        if (!value) return std::nullopt;
        const QByteArray bytes = std::holds_alternative<QByteArray>(*value)
                                     ? std::get<QByteArray>(*value)
                                     : std::get<QString>(*value).toUtf8();
        const auto json = nlohmann::json::parse(bytes.toStdString());
        std::vector<QString> ids;
        for (const auto& id : json)
            ids.push_back(QString::fromStdString(id.get<std::string>()));
        return ids;
    }

    SnippetFolder create(const QString& name)
    {
        auto folder = store->createSnippetFolder(name);
        EXPECT_TRUE(folder.has_value()) << (folder ? "" : folder.error().description().toStdString());
        return folder ? *folder : SnippetFolder{};
    }

    // A live snippet in the given folder, not flagged for upload.
    std::int64_t snippet(const QString& text, const std::optional<QString>& folderID)
    {
        const ClipItem clip = ingestText(text, clock->now());
        exec("UPDATE clip_item SET is_snippet = 1, snippet_folder_id = ?, sync_state = 0 WHERE id = ?",
             {folderID ? db::Value(*folderID) : db::Value(nullptr), clip.id});
        return clip.id;
    }

    // The stored folder, or none; fails the test when the read fails.
    std::optional<SnippetFolder> storedFolder(const QString& id)
    {
        auto read = store->snippetFolder(id);
        EXPECT_TRUE(read.has_value());
        return read ? *read : std::nullopt;
    }

    std::optional<QString> folderOf(std::int64_t clipID) const
    {
        return scalarText("SELECT snippet_folder_id FROM clip_item WHERE id = ?", {clipID});
    }

    std::int64_t syncState(std::int64_t clipID) const
    {
        return scalarInt("SELECT sync_state FROM clip_item WHERE id = ?", {clipID});
    }

    SyncClocks clocksOf(std::int64_t clipID) const
    {
        return SyncClocks::decode(scalarText("SELECT field_clocks FROM clip_item WHERE id = ?", {clipID}));
    }

    void clearLists()
    {
        ASSERT_TRUE(store->takeSnippetFolderSyncChanges().has_value());
        calls.clear();
    }

    // A failed observation ends on its own thread, which lets go of the database a moment later;
    // wait for that before the folder is removed.
    void releaseDatabase()
    {
        std::weak_ptr<db::Pool> released = pool;
        store.reset();
        pool.reset();
        // The last connection to close removes the write-ahead log.
        const QString log = databasePath() + QStringLiteral("-wal");
        for (int i = 0; i < 1000 && (!released.expired() || QFile::exists(log)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(released.expired());
    }

    std::vector<std::string> calls;
};

TEST_F(ClipStoreFoldersTest, NewFoldersGoToTheEndWithTrimmedNamesAndMillisecondTimes)
{
    clock->setNow(1'700'000'000.0006);
    const SnippetFolder first = create(QStringLiteral("  Work \n"));
    EXPECT_EQ(first.name, QStringLiteral("Work"));
    EXPECT_EQ(first.sortOrder, 0);
    EXPECT_DOUBLE_EQ(first.updatedAt, 1'700'000'000.001);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(first.id)
            .hasMatch())
        << first.id.toStdString();

    exec("UPDATE snippet_folder SET sort_order = 5");
    const SnippetFolder second = create(QStringLiteral("Work"));
    EXPECT_EQ(second.sortOrder, 6);
    EXPECT_NE(second.id, first.id);

    EXPECT_EQ(storedFolder(first.id), std::optional<SnippetFolder>(SnippetFolder{
                                          first.id, QStringLiteral("Work"), 5, first.updatedAt}));
    EXPECT_EQ(storedFolder(QStringLiteral("nope")), std::optional<SnippetFolder>());
    EXPECT_EQ(list(folders_test::kPendingSaves), (std::vector<QString>{first.id, second.id}));
    EXPECT_EQ(calls, (std::vector<std::string>{"folders", "folders"}));
}

TEST_F(ClipStoreFoldersTest, FoldersAreListedBySortOrderThenNameThenID)
{
    exec("INSERT INTO snippet_folder (id, name, sort_order, updated_at) VALUES\n"
         "('c', 'B', 1, 0), ('b', 'A', 1, 0), ('a', 'A', 1, 0), ('z', 'Z', 0, 0)");
    auto folders = store->snippetFolders();
    ASSERT_TRUE(folders.has_value());
    std::vector<QString> ids;
    for (const SnippetFolder& folder : *folders)
        ids.push_back(folder.id);
    EXPECT_EQ(ids, (std::vector<QString>{"z", "a", "b", "c"}));
}

TEST_F(ClipStoreFoldersTest, BlankNamesAreRefusedBeforeAnythingIsWritten)
{
    const SnippetFolder folder = create(QStringLiteral("Work"));
    clearLists();
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t\r\n ")}) {
        auto created = store->createSnippetFolder(blank);
        ASSERT_FALSE(created.has_value());
        EXPECT_TRUE(created.error().is(ClipStoreError::invalidFolderName));
        auto renamed = store->renameSnippetFolder(folder.id, blank);
        ASSERT_FALSE(renamed.has_value());
        EXPECT_TRUE(renamed.error().is(ClipStoreError::invalidFolderName));
    }
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM snippet_folder"), 1);
    EXPECT_EQ(storedFolder(folder.id)->name, QStringLiteral("Work"));
    EXPECT_EQ(list(folders_test::kPendingSaves), std::nullopt);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ClipStoreFoldersTest, RenamingWritesOnlyARealChange)
{
    const SnippetFolder folder = create(QStringLiteral("Work"));
    clearLists();
    clock->advance(10);

    ASSERT_TRUE(store->renameSnippetFolder(folder.id, QStringLiteral("  Work  ")).has_value());
    ASSERT_TRUE(store->renameSnippetFolder(QStringLiteral("unknown"), QStringLiteral("Other")).has_value());
    EXPECT_EQ(storedFolder(folder.id)->updatedAt, folder.updatedAt);
    EXPECT_EQ(list(folders_test::kPendingSaves), std::nullopt);
    EXPECT_TRUE(calls.empty());

    ASSERT_TRUE(store->renameSnippetFolder(folder.id, QStringLiteral(" Home ")).has_value());
    const auto renamed = storedFolder(folder.id);
    EXPECT_EQ(renamed->name, QStringLiteral("Home"));
    EXPECT_DOUBLE_EQ(renamed->updatedAt, folder.updatedAt + 10);
    EXPECT_EQ(list(folders_test::kPendingSaves), std::vector<QString>{folder.id});
    EXPECT_EQ(calls, std::vector<std::string>{"folders"});
}

TEST_F(ClipStoreFoldersTest, ReorderingMovesOnlyFoldersWhosePositionChanges)
{
    const SnippetFolder a = create(QStringLiteral("a"));
    const SnippetFolder b = create(QStringLiteral("b"));
    const SnippetFolder c = create(QStringLiteral("c"));
    clearLists();
    clock->advance(5);

    ASSERT_TRUE(store->setSnippetFolderOrder({b.id, QStringLiteral("unknown"), a.id}).has_value());
    EXPECT_EQ(storedFolder(b.id)->sortOrder, 0);
    EXPECT_EQ(storedFolder(a.id)->sortOrder, 2);
    EXPECT_DOUBLE_EQ(storedFolder(a.id)->updatedAt, a.updatedAt + 5);
    // Not named, so untouched.
    EXPECT_EQ(storedFolder(c.id), std::optional<SnippetFolder>(c));
    EXPECT_EQ(list(folders_test::kPendingSaves), (std::vector<QString>{b.id, a.id}));
    EXPECT_EQ(calls, std::vector<std::string>{"folders"});

    clearLists();
    ASSERT_TRUE(store->setSnippetFolderOrder({b.id, QStringLiteral("unknown"), a.id}).has_value());
    ASSERT_TRUE(store->setSnippetFolderOrder({}).has_value());
    EXPECT_EQ(list(folders_test::kPendingSaves), std::nullopt);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ClipStoreFoldersTest, DeletingAFolderKeepsItsSnippetsOutsideAnyFolder)
{
    const SnippetFolder folder = create(QStringLiteral("Work"));
    const SnippetFolder other = create(QStringLiteral("Home"));
    const std::int64_t live = snippet(QStringLiteral("live"), folder.id);
    const std::int64_t deleted = snippet(QStringLiteral("deleted"), folder.id);
    exec("UPDATE clip_item SET deleted_at = 1 WHERE id = ?", {deleted});
    const std::int64_t elsewhere = snippet(QStringLiteral("elsewhere"), other.id);
    calls.clear();
    clock->advance(7.0004);

    ASSERT_TRUE(store->deleteSnippetFolder(folder.id).has_value());

    EXPECT_EQ(storedFolder(folder.id), std::optional<SnippetFolder>());
    for (const std::int64_t id : {live, deleted}) {
        EXPECT_EQ(folderOf(id), std::nullopt);
        EXPECT_EQ(scalarInt("SELECT is_snippet FROM clip_item WHERE id = ?", {id}), 1);
        EXPECT_EQ(syncState(id), 1);
        // The clock is the unrounded time of the call.
        EXPECT_EQ(clocksOf(id).metadata, clock->now());
    }
    EXPECT_EQ(folderOf(elsewhere), other.id);
    EXPECT_EQ(syncState(elsewhere), 0);
    EXPECT_EQ(list(folders_test::kPendingSaves), std::vector<QString>{other.id});
    EXPECT_EQ(list(folders_test::kTombstones), std::vector<QString>{folder.id});
    EXPECT_EQ(list(folders_test::kGraveyard), std::vector<QString>{folder.id});
    EXPECT_EQ(calls, (std::vector<std::string>{"local", "folders"}));
}

TEST_F(ClipStoreFoldersTest, DeletingAnUnknownFolderStillRecordsItsID)
{
    ASSERT_TRUE(store->deleteSnippetFolder(QStringLiteral("ghost")).has_value());
    ASSERT_TRUE(store->deleteSnippetFolder(QStringLiteral("ghost")).has_value());
    EXPECT_EQ(list(folders_test::kTombstones), std::vector<QString>{QStringLiteral("ghost")});
    EXPECT_EQ(list(folders_test::kGraveyard), std::vector<QString>{QStringLiteral("ghost")});
    EXPECT_EQ(calls, (std::vector<std::string>{"local", "folders", "local", "folders"}));
}

TEST_F(ClipStoreFoldersTest, MovingSnippetsChangesOnlySnippetsNotAlreadyThere)
{
    const SnippetFolder folder = create(QStringLiteral("Work"));
    const std::int64_t loose = snippet(QStringLiteral("loose"), std::nullopt);
    const std::int64_t already = snippet(QStringLiteral("already"), folder.id);
    const ClipItem plain = ingestText(QStringLiteral("not a snippet"), clock->now());
    exec("UPDATE clip_item SET sync_state = 0");
    calls.clear();
    clock->advance(3);

    ASSERT_TRUE(store->setSnippetFolder({loose, already, plain.id, 999}, folder.id).has_value());
    EXPECT_EQ(folderOf(loose), folder.id);
    EXPECT_EQ(syncState(loose), 1);
    EXPECT_EQ(clocksOf(loose).metadata, clock->now());
    EXPECT_EQ(syncState(already), 0);
    EXPECT_EQ(folderOf(plain.id), std::nullopt);
    EXPECT_EQ(syncState(plain.id), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"local"});

    calls.clear();
    ASSERT_TRUE(store->setSnippetFolder({loose, already, plain.id}, folder.id).has_value());
    ASSERT_TRUE(store->setSnippetFolder({}, std::nullopt).has_value());
    EXPECT_TRUE(calls.empty());

    // Out of every folder; the target need not exist.
    ASSERT_TRUE(store->setSnippetFolder({loose, already}, std::nullopt).has_value());
    EXPECT_EQ(folderOf(loose), std::nullopt);
    EXPECT_EQ(folderOf(already), std::nullopt);
    ASSERT_TRUE(store->setSnippetFolder({loose}, QStringLiteral("no-such-folder")).has_value());
    EXPECT_EQ(folderOf(loose), QStringLiteral("no-such-folder"));
    EXPECT_EQ(calls, (std::vector<std::string>{"local", "local"}));
    // Moving snippets writes no folder list.
    EXPECT_EQ(list(folders_test::kPendingSaves), std::vector<QString>{folder.id});
}

TEST_F(ClipStoreFoldersTest, RemoteFolderVersionsWinByTimeThenNameThenPosition)
{
    struct Case {
        const char* what;
        QString localName;
        std::int64_t localOrder;
        double localTime;
        SnippetFolder remote;
        bool remoteWins;
    };
    const QString id = QStringLiteral("F");
    const QString precomposed = QStringLiteral("\u00e9");
    const QString decomposed = QStringLiteral("e\u0301");
    const std::vector<Case> cases = {
        {"earlier remote", "Work", 1, 100.0, {id, "Other", 9, 99.999}, false},
        {"later remote", "Work", 1, 100.0, {id, "Other", 0, 100.001}, true},
        {"same millisecond, local name first", "Alpha", 1, 100.0, {id, "Beta", 0, 100.0004}, true},
        {"same millisecond, remote name first", "Beta", 1, 100.0, {id, "Alpha", 9, 100.0}, false},
        {"same name, higher remote position", "Work", 1, 100.0, {id, "Work", 2, 100.0}, true},
        {"same name, equal position", "Work", 1, 100.0, {id, "Work", 1, 100.0}, false},
        {"canonically equal names", precomposed, 1, 100.0, {id, decomposed, 0, 100.0}, false},
        // By scalar value U+FF21 comes before U+1F600, although its UTF-16 unit is larger.
        {"names by scalar value",
         QStringLiteral("\uff21"),
         1,
         100.0,
         {id, QStringLiteral("\U0001F600"), 0, 100.0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM snippet_folder");
        exec("DELETE FROM sync_meta");
        exec("INSERT INTO snippet_folder (id, name, sort_order, updated_at) VALUES (?,?,?,?)",
             {id, c.localName, c.localOrder, c.localTime});
        exec("INSERT INTO sync_meta (key, value) VALUES (?, ?)",
             {folders_test::kPendingSaves, QByteArray(R"(["F","G"])")});

        ASSERT_TRUE(store->applyRemoteSnippetFolder(c.remote).has_value());

        const auto current = storedFolder(id);
        ASSERT_TRUE(current.has_value());
        if (c.remoteWins) {
            const double remoteTime = std::llround(c.remote.updatedAt * 1000) / 1000.0;
            EXPECT_EQ(*current, (SnippetFolder{id, c.remote.name, c.remote.sortOrder, remoteTime}));
            EXPECT_EQ(list(folders_test::kPendingSaves), std::vector<QString>{QStringLiteral("G")});
        } else {
            EXPECT_EQ(*current, (SnippetFolder{id, c.localName, c.localOrder, c.localTime}));
            EXPECT_EQ(list(folders_test::kPendingSaves),
                      (std::vector<QString>{QStringLiteral("F"), QStringLiteral("G")}));
        }
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(ClipStoreFoldersTest, ARemoteFolderIsStoredAsItCameUnlessBuried)
{
    const SnippetFolder remote{QStringLiteral("R"), QStringLiteral("  Spaced "), 42, 123.4567};
    ASSERT_TRUE(store->applyRemoteSnippetFolder(remote).has_value());
    EXPECT_EQ(storedFolder(remote.id),
              std::optional<SnippetFolder>(SnippetFolder{remote.id, remote.name, 42, 123.457}));

    ASSERT_TRUE(store->applyRemoteSnippetFolderDeletion(remote.id).has_value());
    ASSERT_TRUE(store->applyRemoteSnippetFolder({remote.id, QStringLiteral("Back"), 0, 999.0}).has_value());
    EXPECT_EQ(storedFolder(remote.id), std::optional<SnippetFolder>());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ClipStoreFoldersTest, RemoteDeletionBuriesTheFolderWithoutATombstone)
{
    const SnippetFolder folder = create(QStringLiteral("Work"));
    const std::int64_t clip = snippet(QStringLiteral("kept"), folder.id);
    calls.clear();

    ASSERT_TRUE(store->applyRemoteSnippetFolderDeletion(folder.id).has_value());
    ASSERT_TRUE(store->applyRemoteSnippetFolderDeletion(QStringLiteral("never-here")).has_value());

    EXPECT_EQ(storedFolder(folder.id), std::optional<SnippetFolder>());
    // The deleting device already cleared and uploaded its snippets.
    EXPECT_EQ(folderOf(clip), folder.id);
    EXPECT_EQ(list(folders_test::kPendingSaves), std::nullopt);
    EXPECT_EQ(list(folders_test::kTombstones), std::nullopt);
    EXPECT_EQ(list(folders_test::kGraveyard),
              (std::vector<QString>{folder.id, QStringLiteral("never-here")}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ClipStoreFoldersTest, SyncChangesAreHandedOverOnce)
{
    const SnippetFolder kept = create(QStringLiteral("kept"));
    const SnippetFolder gone = create(QStringLiteral("gone"));
    ASSERT_TRUE(store->deleteSnippetFolder(gone.id).has_value());

    auto first = store->takeSnippetFolderSyncChanges();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->saves, std::vector<QString>{kept.id});
    EXPECT_EQ(first->deletes, std::vector<QString>{gone.id});

    auto second = store->takeSnippetFolderSyncChanges();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->saves.empty());
    EXPECT_TRUE(second->deletes.empty());
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM sync_meta WHERE key IN (?, ?)",
                        {folders_test::kPendingSaves, folders_test::kTombstones}),
              0);
    EXPECT_EQ(list(folders_test::kGraveyard), std::vector<QString>{gone.id});
}

TEST_F(ClipStoreFoldersTest, ADamagedListReadsAsEmptyAndIsOverwritten)
{
    for (const QByteArray& damaged : {QByteArray("not json"), QByteArray(R"(["a", 1])"),
                                      QByteArray(R"({"a":1})"), QByteArray(R"("a")")}) {
        SCOPED_TRACE(damaged.toStdString());
        exec("INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)",
             {folders_test::kPendingSaves, damaged});
        auto changes = store->takeSnippetFolderSyncChanges();
        ASSERT_TRUE(changes.has_value());
        EXPECT_TRUE(changes->saves.empty());

        exec("INSERT OR REPLACE INTO sync_meta (key, value) VALUES (?, ?)",
             {folders_test::kPendingSaves, damaged});
        const SnippetFolder folder = create(QStringLiteral("x"));
        EXPECT_EQ(list(folders_test::kPendingSaves), std::vector<QString>{folder.id});
    }
}

TEST_F(ClipStoreFoldersTest, FoldersWithoutCloudRecordsFollowTheSystemFields)
{
    const SnippetFolder a = create(QStringLiteral("a"));
    const SnippetFolder b = create(QStringLiteral("b"));
    const QString prefix = folders_test::kPrefix;

    ASSERT_TRUE(
        clipstore::saveCKSystemFields(*pool, {{prefix + a.id, "v1"}, {a.id, "unprefixed"}}).has_value());
    ASSERT_TRUE(clipstore::saveCKSystemFields(*pool, {{prefix + a.id, "v2"}}).has_value());
    EXPECT_EQ(scalar("SELECT system_fields FROM sync_ckrecord WHERE record_name = ?", {prefix + a.id}),
              std::optional<db::Value>(QByteArray("v2")));
    EXPECT_EQ(folders_test::asSet(*store->snippetFolderIDs(prefix)), std::set<QString>{b.id});
    EXPECT_EQ(folders_test::asSet(*store->snippetFolderIDs(QString())), std::set<QString>{b.id});

    ASSERT_TRUE(
        clipstore::deleteCKSystemFields(*pool, {prefix + a.id, QStringLiteral("unknown")}).has_value());
    EXPECT_EQ(folders_test::asSet(*store->snippetFolderIDs(prefix)), (std::set<QString>{a.id, b.id}));
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM sync_ckrecord"), 1);
    // Bookkeeping of the sync side is not a change of clips or folders.
    EXPECT_EQ(calls, (std::vector<std::string>{"folders", "folders"}));
}

TEST_F(ClipStoreFoldersTest, DeletingManySystemFieldsRemovesThemAll)
{
    std::vector<std::pair<QString, QByteArray>> fields;
    std::vector<QString> names;
    for (int i = 0; i < 1200; ++i) {
        names.push_back(QStringLiteral("record-%1").arg(i));
        fields.emplace_back(names.back(), QByteArray("x"));
    }
    ASSERT_TRUE(clipstore::saveCKSystemFields(*pool, fields).has_value());
    names.pop_back();
    ASSERT_TRUE(clipstore::deleteCKSystemFields(*pool, names).has_value());
    EXPECT_EQ(scalarText("SELECT record_name FROM sync_ckrecord"), QStringLiteral("record-1199"));
}

TEST_F(ClipStoreFoldersTest, AFailingWriteChangesNothingAndCallsNoCallback)
{
    const SnippetFolder folder = create(QStringLiteral("Work"));
    const std::int64_t clip = snippet(QStringLiteral("s"), folder.id);
    calls.clear();
    // The tombstone write fails after the folder row and the snippets were changed.
    exec("CREATE TRIGGER refuse_tombstone BEFORE INSERT ON sync_meta WHEN NEW.key = "
         "'snippetFolderTombstones'\n"
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    auto deleted = store->deleteSnippetFolder(folder.id);
    ASSERT_FALSE(deleted.has_value());
    ASSERT_NE(deleted.error().lowerLayer(), nullptr);
    EXPECT_TRUE(storedFolder(folder.id).has_value());
    EXPECT_EQ(folderOf(clip), folder.id);
    EXPECT_EQ(list(folders_test::kPendingSaves), std::vector<QString>{folder.id});
    EXPECT_EQ(list(folders_test::kGraveyard), std::nullopt);
    EXPECT_TRUE(calls.empty());
}

// MARK: - Observation

TEST_F(ClipStoreFoldersTest, ObservingDeliversTheListAfterEveryFolderChangeOnly)
{
    auto stream = store->observeSnippetFolders();
    const auto initial = stream.nextFor(10);
    ASSERT_TRUE(initial.has_value());
    EXPECT_TRUE(initial->empty());

    const SnippetFolder folder = create(QStringLiteral("Work"));
    const auto afterCreate = stream.nextFor(10);
    ASSERT_TRUE(afterCreate.has_value());
    EXPECT_EQ(*afterCreate, std::vector<SnippetFolder>{folder});

    // Neither clip rows nor sync bookkeeping are part of the list.
    ASSERT_TRUE(clipstore::saveCKSystemFields(*pool, {{QStringLiteral("r"), "x"}}).has_value());
    ASSERT_TRUE(store->takeSnippetFolderSyncChanges().has_value());
    ingestText(QStringLiteral("clip"), clock->now());
    // The sentinel: the list with a new folder comes next, so the writes before it delivered nothing.
    const SnippetFolder sentinel = create(QStringLiteral("Sentinel"));
    const auto afterSentinel = stream.nextFor(10);
    ASSERT_TRUE(afterSentinel.has_value());
    EXPECT_EQ(*afterSentinel, (std::vector<SnippetFolder>{folder, sentinel}));

    ASSERT_TRUE(store->deleteSnippetFolder(folder.id).has_value());
    const auto afterDelete = stream.nextFor(10);
    ASSERT_TRUE(afterDelete.has_value());
    EXPECT_EQ(*afterDelete, std::vector<SnippetFolder>{sentinel});

    stream.cancel();
    EXPECT_TRUE(stream.isFinished());
    create(QStringLiteral("after the end"));
    EXPECT_EQ(stream.tryNext(), std::nullopt);
}

TEST_F(ClipStoreFoldersTest, AFailingReadEndsTheFolderStream)
{
    exec("ALTER TABLE snippet_folder RENAME TO snippet_folder_gone");
    auto stream = store->observeSnippetFolders();
    EXPECT_EQ(stream.nextFor(10), std::nullopt);
    EXPECT_TRUE(stream.isFinished());
    releaseDatabase();
}

} // namespace tulvo::testing
