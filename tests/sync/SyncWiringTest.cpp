#include "sync/SyncWiring.h"
#include "sync/OwnerAuthentication.h"
#include "sync/SyncStatusModel.h"

#include "panel/PanelSettings.h"
#include "storage/StoreFixture.h"
#include "sync/SyncPanelShowing.h"
#include "sync/SyncSettings.h"
#include "sync/SyncTestRig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace tulvo::sync_wiring_testing {

using sync_testing::RecordingSyncEngine;

// The fixture is the panel the sync shows its state in.
class SyncWiringTest : public ::testing::Test, public sync_testing::SyncTestRig, public SyncPanelShowing {
protected:
    SyncWiringTest()
    {
        service.set(&SyncSettings::enabled, true);
        // The settings service as the application has it: each change of the history record
        // republishes the policy. Counted: the changes the wiring writes.
        followed.push_back(service.subscribe<HistorySettings>(
            [this](const HistorySettings&, const HistorySettings& current) {
                ++assignments;
                writtenGroups.emplace_back("history");
                if (wiring) wiring->publishRetentionPolicyIfNeeded(current);
            }));
        followed.push_back(
            service.subscribe<PanelSettings>([this](const PanelSettings&, const PanelSettings&) {
                ++assignments;
                writtenGroups.emplace_back("panel");
            }));
    }

    std::unique_ptr<SyncWiring> makeWiring(std::shared_ptr<SyncEngine> over,
                                           std::shared_ptr<OwnerAuthentication> authentication = nullptr,
                                           ClipSyncStoring* store = nullptr)
    {
        return std::make_unique<SyncWiring>(std::move(over), status, std::move(authentication), clock,
                                            mainQueue, *texts, service, this, store);
    }

    const PanelSettings& settings() const { return service.current<PanelSettings>(); }

    const HistorySettings& history() const { return service.current<HistorySettings>(); }

    // A change the test makes, which is not counted among the wiring's.
    void edit(const std::function<void(PanelSettings&)>& change)
    {
        uncounted([&] { service.update<PanelSettings>(change); });
    }
    void editHistory(const std::function<void(HistorySettings&)>& change)
    {
        uncounted([&] { service.update<HistorySettings>(change); });
    }
    void uncounted(const std::function<void()>& change)
    {
        const int counted = assignments;
        const std::vector<std::string> groups = writtenGroups;
        change();
        assignments = counted;
        writtenGroups = groups;
    }

    FilterCategory manual(const QString& name)
    {
        FilterCategory category = FilterCategory::newManual(name, u"folder"_qs, std::nullopt);
        edit([&category](PanelSettings& settings) { settings.categories.push_back(category); });
        return category;
    }

    // SyncPanelShowing
    // As the panel does: its own record, written by itself.
    void assignRemoteCategories(const std::vector<FilterCategory>& categories) override
    {
        ++remoteAssignments;
        service.update<PanelSettings>(
            [&categories](PanelSettings& settings) { settings.categories = categories; });
    }
    void setSyncStatusEnabled(bool on) override { syncStatusEnabled = on; }
    void refreshSyncSituations() override { ++situationRefreshes; }
    void setAutoUploadProgress(std::int64_t, std::optional<double>) override {}

    SyncStatusModel status;
    int assignments = 0;
    // The records the wiring wrote, by name.
    std::vector<std::string> writtenGroups;
    int remoteAssignments = 0;
    std::optional<bool> syncStatusEnabled;
    int situationRefreshes = 0;
    std::unique_ptr<SyncWiring> wiring;
    // Last: they end before what they tell.
    std::vector<Subscription> followed;
};

TEST_F(SyncWiringTest, WithoutAnEngineSyncIsUnsupportedAndNothingElseMoves)
{
    wiring = makeWiring(std::make_shared<UnavailableSyncEngine>());
    status.setAvailability(SyncStatusModel::Availability::ok);
    wiring->reevaluate();
    mainQueue->runPending();
    EXPECT_EQ(status.availability(), SyncStatusModel::Availability::buildUnsupported);
    EXPECT_FALSE(wiring->isEngineBuilt());
    EXPECT_FALSE(syncStatusEnabled);
    EXPECT_EQ(situationRefreshes, 0);
    EXPECT_EQ(status.status(), SyncStatusModel::Status{});
}

TEST_F(SyncWiringTest, SyncFollowsTheSettingAndTheStatusIsRefreshed)
{
    wiring = makeWiring(engine);
    wiring->reevaluate();
    mainQueue->runPending();
    EXPECT_EQ(status.availability(), SyncStatusModel::Availability::ok);
    EXPECT_EQ(engine->starts, 1);
    EXPECT_EQ(syncStatusEnabled, true);
    ASSERT_EQ(status.status().devices.size(), 2u);
    EXPECT_TRUE(status.status().devices[0].isCurrent);
    EXPECT_FALSE(status.status().devices[1].isCurrent);

    service.set(&SyncSettings::enabled, false);
    wiring->reevaluate();
    mainQueue->runPending();
    EXPECT_EQ(engine->stopReasons, QStringList{u"gated-off"_qs});
    EXPECT_EQ(syncStatusEnabled, false);
    EXPECT_EQ(situationRefreshes, 3); // once after the first evaluation, twice when turned off
    EXPECT_FALSE(status.isRunning());
}

TEST_F(SyncWiringTest, ANewPasswordStartsSyncAgainOnlyWhileItIsOn)
{
    wiring = makeWiring(engine);
    wiring->reevaluate();
    mainQueue->runPending();
    ASSERT_EQ(engine->starts, 1);
    // A start the old password failed: the new one is tried without turning sync off and on.
    engine->state = SyncEngine::State::stopped;
    wiring->serverPasswordChanged();
    EXPECT_EQ(engine->stopReasons, QStringList{u"password-changed"_qs});
    EXPECT_EQ(engine->starts, 2);

    service.set(&SyncSettings::enabled, false);
    wiring->reevaluate();
    wiring->serverPasswordChanged();
    EXPECT_EQ(engine->starts, 2) << "sync that is off stays off";
}

TEST_F(SyncWiringTest, TheStatusCountsTheHistorysClipsWaitingAndSynced)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto pool = TulvoDatabase::makePool(folder.filePath(u"Tulvo.sqlite"_qs));
    ASSERT_TRUE(pool.has_value());
    ASSERT_TRUE(Migrations::migrate(**pool).has_value());
    auto attachments = AttachmentStore::open(folder.filePath(u"attachments"_qs));
    ASSERT_TRUE(attachments.has_value());
    ClipStoreSQLite store(*pool, clock, folder.filePath(u"thumbs"_qs), *attachments);
    for (const QString& text : {u"first"_qs, u"second"_qs, u"third"_qs})
        ASSERT_TRUE(store.ingest(testing::ClipBuilder::text(text).capturedAt(clock->now())).has_value());

    wiring = makeWiring(engine, nullptr, &store);
    wiring->reevaluate();
    mainQueue->runPending();
    // Three copies not yet sent: all of them wait, none is synced yet.
    EXPECT_EQ(status.status().pendingCount, 3);
    EXPECT_EQ(status.status().syncedCount, 0);
    EXPECT_EQ(status.status().totalCount, 3);
}

TEST_F(SyncWiringTest, ManualCategoriesArePublishedOnceEachWithTheirOwnTime)
{
    const FilterCategory work = manual(u"Work"_qs);
    const FilterCategory home = manual(u"Home"_qs);
    wiring = makeWiring(engine);
    const double first = clock->now();
    wiring->reevaluate();
    ASSERT_EQ(engine->published.size(), 1u);
    ASSERT_EQ(engine->published[0].size(), 2u);
    EXPECT_EQ(engine->published[0][0].id, work.id);
    EXPECT_EQ(engine->published[0][0].updatedAt, first);

    // Another settings change publishes nothing: nothing changed.
    clock->advance(60);
    wiring->reevaluate();
    EXPECT_EQ(engine->published.size(), 1u);

    // A rename publishes that category alone, with the time of the rename.
    clock->advance(60);
    const double renamedAt = clock->now();
    edit([](PanelSettings& settings) { settings.categories.back().name = u"House"_qs; });
    wiring->manualCategoriesChanged({settings().categories.back()});
    ASSERT_EQ(engine->published.size(), 2u);
    ASSERT_EQ(engine->published[1].size(), 1u);
    EXPECT_EQ(engine->published[1][0].id, home.id);
    EXPECT_EQ(engine->published[1][0].name, u"House"_qs);
    EXPECT_EQ(engine->published[1][0].updatedAt, renamedAt);

    // A restart (a new wiring over the same defaults) does not publish again.
    clock->advance(60);
    wiring = makeWiring(engine);
    wiring->reevaluate();
    EXPECT_EQ(engine->published.size(), 2u);
}

TEST_F(SyncWiringTest, ACategoryChangedWhileSyncWasOffIsPublishedWithItsTimeWhenSyncStarts)
{
    manual(u"Work"_qs);
    service.set(&SyncSettings::enabled, false);
    wiring = makeWiring(engine);
    wiring->reevaluate();
    const double changedAt = clock->now();
    edit([](PanelSettings& settings) { settings.categories.back().name = u"Office"_qs; });
    wiring->manualCategoriesChanged({settings().categories.back()});
    EXPECT_TRUE(engine->published.empty());

    clock->advance(3600);
    service.set(&SyncSettings::enabled, true);
    wiring->reevaluate();
    ASSERT_EQ(engine->published.size(), 1u);
    EXPECT_EQ(engine->published[0][0].name, u"Office"_qs);
    EXPECT_EQ(engine->published[0][0].updatedAt, changedAt);
}

TEST_F(SyncWiringTest, ReceivedCategoriesTakeOnlyOfferedSymbolsAndAreNotSentBack)
{
    const FilterCategory work = manual(u"Work"_qs);
    wiring = makeWiring(engine);
    wiring->reevaluate();
    engine->published.clear();

    // Renamed elsewhere with a symbol the picker does not offer: the name comes, the symbol stays.
    engine->onCategory(SyncedCategory{work.id, u"Job"_qs, u"../../etc"_qs, u"#2F7BFF"_qs, 100});
    mainQueue->runPending();
    const auto& changed = *std::ranges::find(settings().categories, work.id, &FilterCategory::id);
    EXPECT_EQ(changed.name, u"Job"_qs);
    EXPECT_EQ(changed.symbol, u"folder"_qs);
    EXPECT_EQ(changed.tint, u"#2F7BFF"_qs);
    EXPECT_EQ(remoteAssignments, 1);
    ASSERT_FALSE(writtenGroups.empty());
    EXPECT_EQ(writtenGroups.back(), "panel");

    // A new one is appended as a manual category over its own id.
    wiring->applyRemoteCategory(SyncedCategory{u"NEW-ID"_qs, u"Recipes"_qs, u"cart"_qs, std::nullopt, 200});
    const FilterCategory& added = settings().categories.back();
    EXPECT_EQ(added.id, u"NEW-ID"_qs);
    EXPECT_EQ(added.symbol, u"cart"_qs);
    EXPECT_TRUE(added.isManual());
    EXPECT_EQ(added.rule.predicates, std::vector{CategoryPredicate::manualCategory(u"NEW-ID"_qs)});

    // Built-ins never change from the cloud.
    const PanelSettings before = settings();
    wiring->applyRemoteCategory(SyncedCategory{u"text"_qs, u"Hacked"_qs, u"star"_qs, std::nullopt, 300});
    EXPECT_EQ(settings(), before);

    // Nothing received is published back at the next evaluation.
    wiring->reevaluate();
    EXPECT_TRUE(engine->published.empty());

    // A deletion of a smart category's id leaves it in place; a manual one goes.
    wiring->applyRemoteCategoryDeletion(u"text"_qs);
    EXPECT_EQ(settings(), before);
    wiring->applyRemoteCategoryDeletion(u"NEW-ID"_qs);
    EXPECT_EQ(std::ranges::count(settings().categories, u"NEW-ID"_qs, &FilterCategory::id), 0);
}

TEST_F(SyncWiringTest, ReceivedPoliciesAreTakenOnlyFromTheOfferedLimits)
{
    wiring = makeWiring(engine);
    wiring->reevaluate();
    mainQueue->runPending();
    struct Case {
        QString age;
        QString count;
    };
    const Case ignored[] = {
        {u"30"_qs, u""_qs},
        {u"30"_qs, u"5x"_qs},
        {u"abc"_qs, u"500"_qs},
        {u"30"_qs, u"250"_qs},
        {u"45"_qs, u"500"_qs},
        {u"-30"_qs, u"500"_qs},
        {u"30"_qs, u"99999999999999999999"_qs},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE((c.age + u'/' + c.count).toStdString());
        wiring->applySyncedPolicy(SyncedPolicy{c.age, c.count, 0});
        EXPECT_EQ(assignments, 0);
    }

    wiring->applySyncedPolicy(SyncedPolicy{u"30"_qs, u"+500"_qs, 0});
    mainQueue->runPending();
    EXPECT_EQ(history().limit, 500);
    EXPECT_EQ(history().retentionDays, 30);
    EXPECT_EQ(assignments, 2);
    // A synced policy is the history record's to hold.
    EXPECT_EQ(writtenGroups, (std::vector<std::string>{"history", "history"}));
    EXPECT_EQ(engine->policyPublishes, 0); // not sent back
    wiring->applySyncedPolicy(SyncedPolicy{u"30"_qs, u"500"_qs, 0});
    EXPECT_EQ(assignments, 2);

    // A local edit is published once; editing back to the cloud's values publishes nothing.
    // The change itself reaches the wiring through the history record's subscription.
    editHistory([](HistorySettings& settings) { settings.retentionDays = 7; });
    mainQueue->runPending();
    EXPECT_EQ(engine->policyPublishes, 1);
    wiring->publishRetentionPolicyIfNeeded(history());
    mainQueue->runPending();
    EXPECT_EQ(engine->policyPublishes, 1);
}

TEST_F(SyncWiringTest, ErasingIsRefusedUnlessTheOwnerConfirms)
{
    struct Case {
        const char* name;
        std::optional<int> exitCode;
        bool allowed;
    };
    const Case cases[] = {
        {"authorized", 0, true},
        {"not authorized", 1, false},
        {"dismissed", 2, false},
        {"cannot be evaluated (error)", 3, false},
        {"pkcheck missing or crashed", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        auto polkit = std::make_shared<PolkitOwnerAuthentication>(
            QString::fromLatin1(PolkitOwnerAuthentication::kEraseCloudDataAction),
            [&](const QString& program, const QStringList& arguments, auto done) {
                asked = QStringList{program} + arguments;
                done({c.exitCode, {}});
            });
        wiring = makeWiring(engine, polkit);
        std::optional<bool> answer;
        wiring->authenticateForDestructiveSync([&](OwnerCheck check) { answer = check == OwnerCheck::confirmed; });
        EXPECT_EQ(answer, c.allowed);
        EXPECT_EQ(asked.value(0), u"pkcheck"_qs);
        EXPECT_TRUE(asked.contains(u"app.tulvo.sync.erase-cloud-data"_qs));
        EXPECT_TRUE(asked.contains(u"--allow-user-interaction"_qs));
    }

    // No way to ask at all: refused, and said so.
    wiring = makeWiring(engine, nullptr);
    std::optional<OwnerCheck> answer;
    wiring->authenticateForDestructiveSync([&](OwnerCheck check) { answer = check; });
    EXPECT_EQ(answer, OwnerCheck::noChecker);
}

// pkcheck's exit code and diagnostics tell a refusal from a question that could not be asked, and
// which part was missing.
TEST(PolkitOwnerAuthentication, TellsWhyTheCheckCouldNotBeAsked)
{
    using Ended = PolkitOwnerAuthentication::Ended;
    struct Case {
        const char* name;
        Ended ended;
        OwnerCheck outcome;
    };
    const Case cases[] = {
        {"authorized", {0, {}}, OwnerCheck::confirmed},
        {"not authorized", {1, u"Not authorized."_qs}, OwnerCheck::refused},
        {"no agent",
         {2, u"Authorization requires authentication but no agent is available."_qs},
         OwnerCheck::noAgent},
        {"dismissed", {3, u"Authentication request was dismissed."_qs}, OwnerCheck::refused},
        {"no authority",
         {126, u"Error getting authority: Error initializing authority: Could not connect: No such file"_qs},
         OwnerCheck::noAuthority},
        {"action not installed",
         {127,
          u"Error checking for authorization app.tulvo.history.export: GDBus.Error:"
          u"org.freedesktop.PolicyKit1.Error.Failed: Action app.tulvo.history.export is not registered"_qs},
         OwnerCheck::unknownAction},
        {"pkcheck missing or crashed", {std::nullopt, {}}, OwnerCheck::noChecker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolkitOwnerAuthentication polkit(
            QString::fromLatin1(PolkitOwnerAuthentication::kExportHistoryAction),
            [&](const QString&, const QStringList&, auto done) { done(c.ended); });
        std::optional<OwnerCheck> answer;
        polkit.check(u"export"_qs, [&](OwnerCheck outcome) { answer = outcome; });
        EXPECT_EQ(answer, c.outcome);
    }
}

// This program's action is not installed here, so polkit cannot evaluate it: the real check says no.
TEST(PolkitOwnerAuthentication, AnActionThatCannotBeEvaluatedRefuses)
{
    static int argc = 1;
    static char name[] = "tulvo_sync_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) static QCoreApplication app(argc, argv);
    PolkitOwnerAuthentication authentication(
        QString::fromLatin1(PolkitOwnerAuthentication::kExportHistoryAction));
    std::optional<bool> answer;
    QEventLoop loop;
    authentication.authenticate(u"erase"_qs, [&](bool allowed) {
        answer = allowed;
        loop.quit();
    });
    constexpr int kDeadlineMs = 30000;
    QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
    if (!answer) loop.exec();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
}

} // namespace tulvo::sync_wiring_testing
