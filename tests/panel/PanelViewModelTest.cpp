#include "PanelFixture.h"
#include "pin/PinSettings.h"
#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "platform/desktop/PressureStallMemoryPressure.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class PanelViewModelTest : public PanelFixture {};

TEST_F(PanelViewModelTest, ConstructionLoadsTheStoredSettingsAndFollowsTheHistory)
{
    PanelSettings stored = recordDefaults<PanelSettings>();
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

// The panel writes its own group through the service and announces the changes of every group it
// shows, whoever made them; changes of groups it does not show pass it by.
TEST_F(PanelViewModelTest, ThePanelWritesItsGroupAndFollowsTheGroupsItShows)
{
    makeModel();
    std::vector<std::pair<double, double>> panelChanges;
    const Subscription panelGroup =
        settings->subscribe<PanelSettings>([&](const PanelSettings& previous, const PanelSettings& current) {
            panelChanges.emplace_back(previous.listWidth, current.listWidth);
        });

    model->editPanelSettings([](PanelSettings& s) { s.listWidth = 300; });
    model->editPanelSettings([](PanelSettings& s) { s.listWidth = 300; });
    EXPECT_EQ(panelChanges, (std::vector<std::pair<double, double>>{{340, 300}}));
    EXPECT_EQ(signals["settings"], 1);
    EXPECT_EQ(model->settings().listWidth, 300);
    EXPECT_EQ(SettingsStore(*defaults).load<PanelSettings>().listWidth, 300);

    struct Case {
        const char* name;
        std::function<void(SettingsService&)> change;
        bool announced;
    };
    const Case cases[] = {
        {"expansion prefix", [](SettingsService& s) { s.set(&TextExpansionSettings::prefix, u"::"_qs); },
         true},
        {"pin shortcut", [](SettingsService& s) { s.set(&HotkeySettings::pinFirstItem, std::nullopt); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = signals["settings"];
        c.change(*settings);
        EXPECT_EQ(signals["settings"], before + (c.announced ? 1 : 0));
    }
    // Nor is another area's own record.
    const int beforePin = signals["settings"];
    settings->set(&PinSettings::showsShadow, false);
    EXPECT_EQ(signals["settings"], beforePin);
    // The interface language and the look are records of their own, which the panel shows too.
    const int before = signals["settings"];
    settings->set(&LanguageSettings::language, AppLanguage::de);
    EXPECT_EQ(signals["settings"], before + 1);
    model->editLook([](LookSettings& look) { look.accentColor = AccentColor::amber; });
    EXPECT_EQ(signals["settings"], before + 2);
    EXPECT_EQ(model->language().language, AppLanguage::de);
    EXPECT_EQ(model->look().accentColor, AccentColor::amber);
    EXPECT_EQ(SettingsStore(*defaults).load<LookSettings>().accentColor, AccentColor::amber);
}

TEST(HistorySnapshotTest, SnapshotsAreEqualFieldByField)
{
    struct Case {
        HistorySnapshot a;
        HistorySnapshot b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {HistorySnapshot::empty(), HistorySnapshot{}, true},
        {HistorySnapshot::empty(), HistorySnapshot{1, 10.0, 1}, false},
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{1, 10.0, 5}, true},
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{1, 11.0, 5}, false}, // the newest clip was used again
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{2, 10.0, 5}, false},
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{1, 10.0, 6}, false},
        {HistorySnapshot{std::nullopt, 10.0, 0}, HistorySnapshot{std::nullopt, std::nullopt, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.itemCount << " vs " << c.b.itemCount;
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
        model->editPanelSettings([&](PanelSettings& s) { s.resetSearchOnPanelHide = c.resetOnHide; });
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
    model->setSavePanelOpen(false);
    model->setSavePanelOpen(true);
    model->setSavePanelOpen(true);
    EXPECT_EQ(flags, 2);
    EXPECT_TRUE(model->isPinned());
    EXPECT_TRUE(model->savePanelOpen());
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
