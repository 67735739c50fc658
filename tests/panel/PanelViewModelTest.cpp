#include "PanelFixture.h"
#include "ocr/OCRLanguagePreference.h"
#include "platform/desktop/PressureStallMemoryPressure.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class PanelViewModelTest : public PanelFixture {};

TEST_F(PanelViewModelTest, ConstructionLoadsTheStoredSettingsAndFollowsTheHistory)
{
    AppSettings stored = AppSettings::defaults();
    stored.listWidth = 411;
    settingsStore->save(stored);
    store->addTextClips(1, 3);
    makeModel();
    EXPECT_EQ(model->settings().listWidth, 411);
    EXPECT_EQ(signals["settings"], 0) << "loading counted as a change";
    EXPECT_EQ(itemIDs(), (std::vector<ClipID>{3, 2, 1}));
    EXPECT_EQ(selectedID(), 3);
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("all"));
}

// Every assignment saves, publishes and tells the application, even an unchanged record; the
// language is applied only when it changed.
TEST_F(PanelViewModelTest, EverySettingsAssignmentRunsTheChangeSteps)
{
    makeModel();
    std::vector<AppSettings> told;
    model->callbacks().onSettingsChanged = [&](const AppSettings& s) { told.push_back(s); };
    std::vector<std::pair<double, double>> steps;
    model->addSettingsChangeStep([&](const AppSettings& previous, const AppSettings& current) {
        steps.emplace_back(previous.listWidth, current.listWidth);
    });
    OCRLanguagePreference::setLanguages(*defaults, {QStringLiteral("en-US")});

    AppSettings changed = model->settings();
    changed.listWidth = 300;
    model->setSettings(changed);
    model->setSettings(changed);

    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(steps, (std::vector<std::pair<double, double>>{{340, 300}, {300, 300}}));
    EXPECT_EQ(signals["settings"], 2);
    EXPECT_EQ(liveSettings->settings().listWidth, 300);
    EXPECT_EQ(SettingsStore(*defaults).load().listWidth, 300);
    EXPECT_EQ(OCRLanguagePreference::languages(*defaults), QStringList{QStringLiteral("en-US")})
        << "an unchanged language was applied";

    changed.appLanguage = AppLanguage::de;
    model->setSettings(changed);
    EXPECT_TRUE(
        OCRLanguagePreference::languages(*defaults).contains(AppLanguage(AppLanguage::de).ocrLanguage()));
}

class PanelShowTest : public PanelFixture {
protected:
    void SetUp() override
    {
        store->addTextClips(1, 250);
        makeModel();
        model->setSelectedCategoryID(QStringLiteral("text"));
        settle();
        model->navigation().selectFromPointer(clipAt(4));
    }
    HistorySnapshot snapshotNow()
    {
        std::optional<HistorySnapshot> snapshot;
        model->list().fetchGlobalHistorySnapshot([&](HistorySnapshot s) { snapshot = s; });
        settle();
        return snapshot.value_or(HistorySnapshot{});
    }
    void show()
    {
        bool done = false;
        model->prepareForPanelShow([&] { done = true; });
        settle();
        ASSERT_TRUE(done);
    }
};

TEST_F(PanelShowTest, WithoutARecordedSnapshotOrAChangeTheListStaysAsItWas)
{
    const ClipID selected = idAt(4);
    show(); // the first show after launch
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("text"));
    EXPECT_EQ(selectedID(), selected);

    model->setHistorySnapshotAtLastPanelClose(snapshotNow());
    ASSERT_TRUE(store->hardDelete({1}).has_value()); // beyond the newest page: not a change
    settle();
    show();
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("text"));
    EXPECT_EQ(selectedID(), selected);
}

TEST_F(PanelShowTest, ACopyWhileHiddenStartsOverAtTheNewestClip)
{
    model->setHistorySnapshotAtLastPanelClose(snapshotNow());
    int warmed = 0;
    model->setPreviewWarmer([&] { ++warmed; });
    store->add(newestClip(9000));
    // The panel is hidden: the observation has delivered the new clip already.
    settle();
    model->navigation().selectFromPointer(clipAt(3));
    const int reveals = revealToken();
    show();
    EXPECT_EQ(warmed, 1);
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("all"));
    EXPECT_EQ(state().list.items.size(), 200u);
    EXPECT_EQ(idAt(0), 9000);
    EXPECT_EQ(selectedID(), 9000);
    EXPECT_GT(revealToken(), reveals);
    EXPECT_EQ(state().selection.selectionScrollAnchor, ScrollAnchor::top);
    EXPECT_TRUE(state().selection.selectionScrollForced);
    EXPECT_FALSE(state().list.resetListOnNextItemsUpdate);
}

TEST_F(PanelShowTest, AFailingPageKeepsTheListButStillSelectsTheTop)
{
    model->setHistorySnapshotAtLastPanelClose(HistorySnapshot{424242, 1.0, 1});
    model->setQuery(QStringLiteral("clip"));
    clock->advance(HistoryList::kQueryDebounceSeconds);
    model->navigation().selectFromPointer(clipAt(2));
    // The snapshot fails too: the empty snapshot differs from the recorded one.
    store->setFailing(InMemoryClipStore::Operation::page);
    show();
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("all"));
    EXPECT_EQ(model->query(), QStringLiteral("clip")) << "showing changed the search text";
    EXPECT_EQ(selectedID(), idAt(0));
    EXPECT_EQ(state().selection.selectionScrollAnchor, ScrollAnchor::top);
}

TEST_F(PanelViewModelTest, DismissalStartsSearchAndCategoryAfreshUnlessSwitchedOff)
{
    struct Case {
        bool resetOnHide;
        QString query;
        bool resets;
    };
    const Case cases[] = {{true, QStringLiteral("abc"), true},
                          {true, QStringLiteral("   "), true},
                          {false, QStringLiteral("abc"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString() + (c.resetOnHide ? " reset on" : " reset off"));
        makeModel();
        AppSettings settings = model->settings();
        settings.resetSearchOnPanelHide = c.resetOnHide;
        model->setSettings(settings);
        model->setQuery(c.query);
        model->setSelectedCategoryID(QStringLiteral("image"));
        clock->advance(1);
        const int observations = store->callCount(InMemoryClipStore::Operation::observe);
        model->resetSearchStateForPanelDismissal();
        clock->advance(1);
        EXPECT_EQ(model->query(), c.resets ? QString() : c.query);
        EXPECT_EQ(model->selectedCategoryID(), c.resets ? QStringLiteral("all") : QStringLiteral("image"));
        EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe) > observations, c.resets);
        model.reset();
    }
}

TEST_F(PanelViewModelTest, MemoryPressureRunsTheReliefsWhileTheModelLives)
{
    makeModel();
    int relieved = 0;
    model->addMemoryPressureRelief([&] { ++relieved; });
    memoryPressure->signalPressure();
    memoryPressure->signalPressure();
    EXPECT_EQ(relieved, 2);
    model.reset();
    EXPECT_EQ(memoryPressure->observerCount(), 0u);
    memoryPressure->signalPressure();
    EXPECT_EQ(relieved, 2);
}

TEST_F(PanelViewModelTest, DestroyingTheModelStopsTheObservationAndAPendingRestart)
{
    store->addTextClips(1, 5);
    makeModel();
    model->setQuery(QStringLiteral("clip"));
    const int observations = store->callCount(InMemoryClipStore::Operation::observe);
    model.reset();
    EXPECT_EQ(store->activeObservationCount(), 0);
    clock->advance(1);
    store->add(newestClip(77));
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::observe), observations);
}

TEST_F(PanelViewModelTest, WindowFlagsArePublishedOnlyWhenTheyChange)
{
    makeModel();
    int flags = 0;
    QObject::connect(model.get(), &ClipboardPanelViewModel::windowFlagsChanged, [&] { ++flags; });
    model->setPinned(true);
    model->setPinned(true);
    model->setSettingsOpen(true);
    model->setSavePanelOpen(false);
    EXPECT_EQ(flags, 2);
    EXPECT_TRUE(model->isPinned());
    EXPECT_TRUE(model->settingsOpen());
}

TEST(PressureStallMemoryPressureTest, AMissingPressureFileLeavesTheSourceUnavailable)
{
    PressureStallMemoryPressure pressure(QStringLiteral("/nonexistent/pressure/memory"));
    EXPECT_FALSE(pressure.isAvailable());
    auto subscription = pressure.observe([] { FAIL() << "an unavailable source reported pressure"; });
    EXPECT_TRUE(subscription.isActive());
}

TEST(PressureStallMemoryPressureTest, TheKernelAcceptsTheUnprivilegedTrigger)
{
    EXPECT_EQ(PressureStallMemoryPressure::triggerLine(), QByteArray("some 100000 2000000\0", 20));
    // Kernels before unprivileged triggers keep the file read-only for users.
    if (::access(PressureStallMemoryPressure::kDefaultPath, W_OK) != 0)
        GTEST_SKIP() << "this kernel offers no pressure triggers to this user";
    PressureStallMemoryPressure pressure;
    EXPECT_TRUE(pressure.isAvailable());
}

} // namespace tulvo::panel_testing
