// The view model over the real history: a migrated SQLite database in a temporary folder, store
// calls on a real thread pool, answers through the Qt main queue, and every delay (the typing
// debounce, the undo window, the paste engine's waits) on the manual clock. A paste request goes to
// the paste engine over the fake clipboard, applications and key posting.

#include "ContentFixture.h"
#include "PanelFixture.h"
#include "core/ContentHash.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSyntheticEvents.h"
#include "paste/PasteEngine.h"
#include "paste/SyntheticKeystroke.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"
#include "system/SecurityScopedFileAccess.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tulvo::panel_testing {

namespace sqlite_panel_test {

// Long enough for any real answer; only reached when one is missing.
constexpr int kAnswerTimeoutMs = 10000;

// The clip numbers whose text holds the search word.
const std::vector<int> kNeedleNumbers = {7, 120, 233};

QString textOf(int number)
{
    const bool needle = std::ranges::find(kNeedleNumbers, number) != kNeedleNumbers.end();
    return QStringLiteral("entry %1%2").arg(number).arg(needle ? QStringLiteral(" needle") : QString());
}

CapturedClip textCopy(const QString& text, TimePoint at)
{
    CapturedClip clip;
    clip.kind = ClipKind::text;
    clip.representations.push_back({UTI::plainText, text.toUtf8()});
    clip.plainText = text;
    clip.preview = text;
    clip.contentHash = ContentHash::text(text);
    clip.totalBytes = clip.representations.front().byteSize();
    clip.capturedAt = at;
    return clip;
}

} // namespace sqlite_panel_test

class PanelOverSQLiteStoreTest : public PanelFixture {
protected:
    static constexpr int kClipCount = 250;
    static constexpr std::int32_t kOwnPid = 4242;
    static constexpr std::int32_t kEditorPid = 100;

    void SetUp() override
    {
        content_testing::ensureGuiApplication();
        ASSERT_TRUE(databaseFolder.isValid());
        auto opened = TulvoDatabase::makePool(databaseFolder.filePath(QStringLiteral("Tulvo.sqlite")));
        ASSERT_TRUE(opened.has_value()) << opened.error().description().toStdString();
        pool = *opened;
        auto migrated = Migrations::migrate(*pool);
        ASSERT_TRUE(migrated.has_value()) << migrated.error().description().toStdString();
        sqlite =
            std::make_shared<ClipStoreSQLite>(pool, clock, databaseFolder.filePath(QStringLiteral("thumbs")));

        // Clip n is copied at second n: the newest is listed first.
        const TimePoint start = clock->now();
        for (int number = 1; number <= kClipCount; ++number) {
            clock->setNow(start + number);
            auto ingested = sqlite->ingest(
                sqlite_panel_test::textCopy(sqlite_panel_test::textOf(number), start + number));
            ASSERT_TRUE(ingested.has_value()) << ingested.error().description().toStdString();
            idByNumber.push_back(ingested->id);
        }

        adjustServices = [this](PanelServices& services) {
            services.store = sqlite;
            services.mainQueue = qtQueue;
            services.executor = threads;
        };
        makeModel();
        ASSERT_TRUE(waitFor([this] { return state().list.items.size() == 200; })) << "no first page";
    }

    void TearDown() override
    {
        // The model first (a pending deletion is committed), then the threads that may still be
        // writing, then the database.
        model.reset();
        threads.reset();
        sqlite.reset();
        pool.reset();
    }

    // Handles the main thread's events until `condition` holds; false after the time-out.
    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, sqlite_panel_test::kAnswerTimeoutMs);
    }

    ClipID idOf(int number) const { return idByNumber.at(static_cast<std::size_t>(number - 1)); }
    // The clip ids of these clip numbers, in list order (newest first).
    std::vector<ClipID> idsOf(std::vector<int> numbers) const
    {
        std::ranges::sort(numbers, std::greater<>());
        std::vector<ClipID> ids;
        for (const int number : numbers)
            ids.push_back(idOf(number));
        return ids;
    }
    bool listed(ClipID id) const { return state().list.itemIndexByID.contains(id); }

    // How many rows the database holds for the clip, deleted ones included.
    std::int64_t rowsInDatabase(ClipID id) const
    {
        auto count = pool->read<std::int64_t>([id](db::Connection& c) -> db::Result<std::int64_t> {
            auto row = c.fetchOne("SELECT COUNT(*) FROM clip_item WHERE id = ?", {id});
            if (!row) return std::unexpected(row.error());
            return (*row)->int64(0);
        });
        EXPECT_TRUE(count.has_value());
        return count.value_or(-1);
    }
    bool visibleInStore(ClipID id) const
    {
        auto found = sqlite->item(id);
        return found && found->has_value();
    }

    QTemporaryDir databaseFolder;
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<ClipStoreSQLite> sqlite;
    std::shared_ptr<QtMainQueue> qtQueue = std::make_shared<QtMainQueue>(clock);
    std::shared_ptr<ThreadPoolExecutor> threads = std::make_shared<ThreadPoolExecutor>(4, "panel.test");
    std::vector<ClipID> idByNumber; // by clip number - 1
};

TEST_F(PanelOverSQLiteStoreTest, TheFirstPageIsLiveAndLoadingMoreReachesTheEnd)
{
    EXPECT_EQ(idAt(0), idOf(kClipCount));
    EXPECT_EQ(idAt(199), idOf(kClipCount - 199));
    EXPECT_TRUE(model->canLoadMore());

    model->list().loadMore();
    ASSERT_TRUE(
        waitFor([this] { return state().list.items.size() == kClipCount && !model->isLoadingMore(); }));
    EXPECT_EQ(state().list.items.back().id, idOf(1));
    EXPECT_FALSE(model->canLoadMore()) << "50 clips below the first page are the end";

    // An edit made elsewhere reaches the list through the store's observation; the same first clip
    // keeps the loaded tail.
    const ClipID renamed = idAt(10);
    ASSERT_TRUE(sqlite->setCustomTitle(renamed, QStringLiteral("Renamed")).has_value());
    ASSERT_TRUE(waitFor([&] { return clipAt(10).customTitle == QStringLiteral("Renamed"); }));
    EXPECT_EQ(state().list.items.size(), static_cast<std::size_t>(kClipCount));
    EXPECT_EQ(state().list.items.back().id, idOf(1));

    // A new copy starts the list over at the top with the first page.
    clock->setNow(clock->now() + 1000);
    auto copied = sqlite->ingest(sqlite_panel_test::textCopy(QStringLiteral("fresh copy"), clock->now()));
    ASSERT_TRUE(copied.has_value());
    ASSERT_TRUE(waitFor([&] { return idAt(0) == copied->id; }));
    EXPECT_EQ(state().list.items.size(), 200u);
    EXPECT_EQ(selectedID(), copied->id);
    EXPECT_TRUE(model->canLoadMore());
}

TEST_F(PanelOverSQLiteStoreTest, TypingSearchesTheStoreOnceTheDebounceHasPassed)
{
    const int generation = state().list.listGeneration;
    model->setQuery(QStringLiteral("need"));
    clock->advance(0.1);
    model->setQuery(QStringLiteral("needle")); // typing on restarts the wait
    clock->advance(HistoryList::kQueryDebounceSeconds - 0.01);
    QCoreApplication::processEvents();
    EXPECT_EQ(state().list.listGeneration, generation) << "the search started before the debounce ended";
    EXPECT_EQ(state().list.items.size(), 200u);

    clock->advance(0.01);
    const auto expected = idsOf(sqlite_panel_test::kNeedleNumbers);
    ASSERT_TRUE(waitFor([&] { return itemIDs() == expected; })) << "the search's page never came";
    EXPECT_FALSE(model->canLoadMore());

    // Clearing the search lists the newest clips again.
    model->setQuery(QString());
    clock->advance(HistoryList::kQueryDebounceSeconds);
    ASSERT_TRUE(waitFor([this] { return state().list.items.size() == 200; }));
    EXPECT_EQ(idAt(0), idOf(kClipCount));
}

TEST_F(PanelOverSQLiteStoreTest, ADeletionCanBeUndoneAndIsCommittedWhenTheWindowEnds)
{
    const ClipID first = idAt(2);
    model->navigation().selectFromPointer(clipAt(2));
    model->deleteSelected();
    EXPECT_FALSE(listed(first));
    ASSERT_TRUE(waitFor([&] { return !visibleInStore(first); })) << "the store never hid the clip";
    EXPECT_TRUE(model->canUndoDelete());

    model->undoDelete();
    ASSERT_TRUE(waitFor([&] { return listed(first) && visibleInStore(first); }))
        << "the undone clip did not come back";
    EXPECT_EQ(idAt(2), first) << "the restored clip is back at its place";
    EXPECT_FALSE(model->canUndoDelete());

    const ClipID second = idAt(5);
    model->navigation().selectFromPointer(clipAt(5));
    model->deleteSelected();
    ASSERT_TRUE(waitFor([&] { return !visibleInStore(second); }));

    clock->advance(DeleteUndo::kUndoWindowSeconds - 0.01);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->canUndoDelete()) << "the window ended early";
    EXPECT_EQ(rowsInDatabase(second), 1) << "the clip was removed inside the undo window";

    clock->advance(0.01);
    ASSERT_TRUE(waitFor([&] { return rowsInDatabase(second) == 0; })) << "the deletion was never committed";
    EXPECT_FALSE(model->canUndoDelete());
    EXPECT_FALSE(listed(second));
    EXPECT_EQ(rowsInDatabase(first), 1);
    EXPECT_TRUE(listed(first));
}

TEST_F(PanelOverSQLiteStoreTest, APasteRequestReachesThePasteEngineWithTheStoredClip)
{
    // The panel is open in front; the editor the user came from is the target.
    RunningApplication editor;
    editor.processID = kEditorPid;
    editor.bundleID = QStringLiteral("com.example.editor");
    editor.name = QStringLiteral("Editor");
    RunningApplication self;
    self.processID = kOwnPid;
    self.bundleID = QStringLiteral("app.tulvo");
    self.name = QStringLiteral("Tulvo");
    FakeApplicationControl applications;
    applications.addApplication(editor);
    applications.addApplication(self);
    applications.setOwnProcessID(kOwnPid);
    applications.bringToFront(kOwnPid);
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    const SecurityScopedFileAccess fileAccess;
    FakeEventPosting posting;
    SyntheticKeystroke keystroke(applications, posting, BuildTarget::tulvoDirect);
    PasteEngine engine(pasteboard, ledger, fileAccess, applications, posting, keystroke, *mainQueue, *clock,
                       BuildTarget::tulvoDirect);

    const ClipID chosen = idAt(3);
    model->navigation().selectFromPointer(clipAt(3));
    model->pasteSelected(false);
    ASSERT_EQ(requests.pastes.size(), 1u);
    ASSERT_EQ(requests.pastes[0].clip.id, chosen);
    ASSERT_FALSE(requests.pastes[0].plainText);

    // As the application does: the clip's stored representations go to the engine.
    std::vector<PasteEngine::Result> results;
    int closings = 0;
    auto representations = sqlite->representations(chosen);
    ASSERT_TRUE(representations.has_value());
    engine.paste(
        {*representations}, editor, [&] { ++closings; },
        [&](const PasteEngine::Result& result) { results.push_back(result); });
    EXPECT_EQ(closings, 1);
    clock->advance(PasteEngine::settleDelay);
    ASSERT_EQ(results, std::vector{PasteEngine::Result::pasted()});
    ASSERT_EQ(posting.posted().size(), 2u) << "the paste key went down and up";
    ASSERT_EQ(pasteboard.items().size(), 1u);
    const auto items = pasteboard.items();
    const auto& item = items.front();
    const auto text = std::ranges::find(item, UTI::plainText, &Representation::uti);
    ASSERT_NE(text, item.end());
    EXPECT_EQ(text->data, sqlite_panel_test::textOf(kClipCount - 3).toUtf8());

    // After the paste the clip moves to the top, in the store and in the list.
    clock->setNow(clock->now() + 60);
    model->promoteAfterPaste(chosen);
    ASSERT_TRUE(waitFor([&] { return idAt(0) == chosen; })) << "the pasted clip did not move up";
    auto page = sqlite->page(SearchQuery::empty(), std::nullopt, false, 1, std::nullopt);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->items.size(), 1u);
    EXPECT_EQ(page->items.front().id, chosen);
}

} // namespace tulvo::panel_testing
