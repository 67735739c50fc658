#include "pastequeueui/PasteQueueModule.h"

#include "core/CommandRegistry.h"
#include "core/Observers.h"
#include "core/TrayCommands.h"
#include "core/UTI.h"
#include "expansion/PastePlatform.h"
#include "expansion/PasteServices.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FakePasteKeyGrabbing.h"
#include "fakes/FakePasteboard.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localizer.h"
#include "pasteboard/HistoryEvents.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pastequeueui/PasteQueuePlatform.h"
#include "platform/SyntheticEvents.h"
#include "system/CaptureProcessVisibility.h"
#include "ui/FloatingToast.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace paste_queue_module_test {

// The desktop as the queue sees it: a paste key catcher when the test offers one, counted as made.
struct QueueDesktop final : PasteQueuePlatform {
    std::unique_ptr<PasteKeyGrabbing> makePasteKeyGrabbing(std::shared_ptr<MainQueue>,
                                                           std::shared_ptr<const Clock>) override
    {
        ++grabsMade;
        if (!offersGrab) return nullptr;
        auto made = std::make_unique<FakePasteKeyGrabbing>();
        grab = made.get();
        return made;
    }
    void showOnAllDesktops(std::uint64_t) override {}

    bool offersGrab = true;
    int grabsMade = 0;
    FakePasteKeyGrabbing* grab = nullptr;
};

// A desktop that takes no posted keys: the paste services start without an engine.
struct NoPastingDesktop final : PastePlatform {
    std::expected<std::unique_ptr<EventPosting>, QString> openEventPoster(std::shared_ptr<const Clock>,
                                                                          std::shared_ptr<MainQueue>) override
    {
        return std::unexpected(QStringLiteral("no display"));
    }
    std::expected<std::unique_ptr<ApplicationControl>, QString> openApplicationControl() override
    {
        return std::unexpected(QStringLiteral("no display"));
    }
    std::unique_ptr<KeyEventMonitoring> makeKeyMonitor(std::shared_ptr<MainQueue>,
                                                       std::shared_ptr<const Clock>) override
    {
        return nullptr;
    }
};

struct Sources final : PasteQueueSources {
    std::shared_ptr<HistoryReading> queueHistory() const override { return history; }
    GeneralPasteboard* queuePasteboard() const override { return pasteboard; }

    std::shared_ptr<InMemoryClipStore> history;
    GeneralPasteboard* pasteboard = nullptr;
};

struct History final : HistoryEvents {
    Subscription subscribeStored(std::function<void(const ClipItem&)> observer) override
    {
        return stored.subscribe(std::move(observer));
    }
    const IngestState& ingestState() const override { return state; }
    Subscription subscribeIngestState(std::function<void(const IngestState&)>) override { return {}; }

    Observers<ClipItem> stored;
    IngestState state;
};

// The global shortcut's command.
constexpr QStringView kToggle = u"pasteQueue.toggle";

ClipItem textClip(std::int64_t id)
{
    ClipItem item;
    item.id = id;
    item.kind = ClipKind::text;
    item.preview = QStringLiteral("clip %1").arg(id);
    return item;
}

} // namespace paste_queue_module_test

using namespace paste_queue_module_test;

class PasteQueueModuleTest : public ::testing::Test {
protected:
    PasteQueueModuleTest()
    {
        testing::widgetApplication();
        executor->setRunsAtOnce(true);
        sources.history = store;
        sources.pasteboard = &pasteboard;
        changedSubscription = module.changed.subscribe([this] { ++changes; });
    }
    ~PasteQueueModuleTest() override { module.stop(); }

    std::vector<ClipItem> storedClips(std::initializer_list<std::int64_t> ids)
    {
        std::vector<ClipItem> clips;
        for (const std::int64_t id : ids) {
            store->setRepresentations(id, {Representation{UTI::plainText, QByteArray("text")}});
            clips.push_back(textClip(id));
        }
        return clips;
    }
    QString trayTitle() const
    {
        const Command* row = commands.find(tray_command::togglePasteQueue);
        return row && row->title ? row->title() : QString();
    }
    QString text(const char* key) const { return texts->text(QString::fromLatin1(key)); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<const Localizer> texts = testing::shippedLocalization();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    FakePasteboard pasteboard;
    QueueDesktop desktop;
    Sources sources;
    History history;
    PasteServices paste{PasteServices::Deps{.texts = texts,
                                            .platform = std::make_shared<NoPastingDesktop>(),
                                            .clock = clock,
                                            .mainQueue = mainQueue,
                                            .executor = executor,
                                            .ownWrites = std::make_shared<OwnPasteboardLedger>(),
                                            .fileAccess = nullptr},
                        {}};
    CommandRegistry commands;
    settings_testing::SettingsRig settings;
    FloatingToast toast{mainQueue, *settings.service};
    FakeDesktopAppearance appearance;
    PasteQueueModule module{PasteQueueModule::Deps{
        .clock = clock,
        .mainQueue = mainQueue,
        .executor = executor,
        .texts = texts,
        .ownWrites = std::make_shared<OwnPasteboardLedger>(),
        .platform = desktop,
        .sources = sources,
        .history = history,
        .paste = paste,
        .commands = commands,
        .settings = *settings.service,
        .toast = toast,
        .appearance = appearance,
    }};
    int changes = 0;
    Subscription changedSubscription;
};

TEST_F(PasteQueueModuleTest, NoQueueIsMadeBeforeTheClipboardIsOpenOrAfterTheModuleStopped)
{
    sources.pasteboard = nullptr;
    EXPECT_EQ(module.controller(), nullptr);
    EXPECT_EQ(module.startQueue(storedClips({1})), std::nullopt);
    EXPECT_EQ(desktop.grabsMade, 0);

    sources.pasteboard = &pasteboard;
    ASSERT_NE(module.controller(), nullptr);
    EXPECT_EQ(module.controller(), module.controller());
    EXPECT_EQ(desktop.grabsMade, 1);

    module.stop();
    EXPECT_EQ(module.controller(), nullptr);
    EXPECT_EQ(desktop.grabsMade, 1);
}

TEST_F(PasteQueueModuleTest, TheQueuesProgressIsToldAndTheTrayRowCountsTheClipsLeft)
{
    module.start();
    ASSERT_TRUE(commands.contains(kToggle));
    EXPECT_EQ(trayTitle(), text("menu.pasteQueueCollect"));
    EXPECT_EQ(changes, 0);

    ASSERT_EQ(module.startQueue(storedClips({1, 2})), PasteQueueController::StartResult::started);
    mainQueue->runPending();
    EXPECT_GT(changes, 0);
    EXPECT_EQ(trayTitle(), texts->text(QStringLiteral("menu.pasteQueueEnd"), std::int64_t{2}));

    // The tray row ends the queue, and says so once it has.
    const int beforeEnd = changes;
    ASSERT_TRUE(commands.trigger(tray_command::togglePasteQueue));
    mainQueue->runPending();
    EXPECT_GT(changes, beforeEnd);
    EXPECT_FALSE(module.existing()->isRunning());
    EXPECT_EQ(trayTitle(), text("menu.pasteQueueCollect"));
}

TEST_F(PasteQueueModuleTest, ACollectingQueueTakesEveryStoredCopyWhileItRuns)
{
    module.start();
    history.stored.notify(textClip(7)); // no queue yet: nothing is made for it
    EXPECT_EQ(desktop.grabsMade, 0);

    module.toggleCollecting();
    mainQueue->runPending();
    ASSERT_TRUE(module.existing() && module.existing()->isRunning());
    history.stored.notify(storedClips({8}).front());
    history.stored.notify(storedClips({9}).front());
    EXPECT_EQ(module.existing()->remaining(), 2u);

    module.toggleCollecting();
    mainQueue->runPending();
    EXPECT_FALSE(module.existing()->isRunning());
    history.stored.notify(storedClips({10}).front());
    EXPECT_EQ(module.existing()->remaining(), 0u);
}

TEST_F(PasteQueueModuleTest, WithoutACatchOfThePasteKeyTheToastSaysWhyNothingStarts)
{
    desktop.offersGrab = false;
    module.start();
    toast.show(QStringLiteral("sentinel"), 60);
    ASSERT_TRUE(commands.trigger(kToggle));
    EXPECT_EQ(toast.visibleText(), text("pasteQueue.toast.needsAccessibility"));
    EXPECT_FALSE(module.existing()->isRunning());
}

} // namespace tulvo
