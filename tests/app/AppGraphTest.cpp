// The whole application built by its composition root over fake platform services: a copy on the
// fake clipboard reaches the history, a paste reaches the fake key poster, and every feature got
// the one instance of each shared service.

#include "AppGraphFixture.h"
#include "AppModules.h"

#include "capture/CaptureCardController.h"
#include "capture/CaptureCoordinator.h"
#include "core/ModuleResolver.h"
#include "history/ClipboardCaptureSettings.h"
#include "hotkeys/HotkeySettings.h"
#include "livetext/ImageTextModule.h"
#include "livetext/LiveTextImageSupport.h"
#include "ocr/HistoryTextRecognitionModule.h"
#include "ocr/OCRCoordinator.h"
#include "presentation/PresentationController.h"
#include "presentation/PresentationSettings.h"
#include "presentationview/PresentationModule.h"
#include "recording/AudioRecordingModule.h"
#include "recordingtargets/RecordingSettings.h"
#include "screencapture/ScreenCaptureModule.h"
#include "scrollcapture/ScrollCaptureController.h"
#include "scrollcaptureview/ScrollCaptureModule.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace tulvo::testing {

using app_graph_test::oneDisplay;

TEST_F(AppGraphTest, ACopyReachesTheHistoryAndItsPasteReachesThePosterWithoutBeingRecordedAgain)
{
    launch();
    ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    ASSERT_NE(delegate->paste()->pasteEngine(), nullptr);
    ASSERT_NE(platform->posting, nullptr);

    // Another application copies: the monitor reads it from the fake clipboard into the history.
    platform->pasteboard->setItems({{Representation{UTI::plainText, "copied elsewhere"}}});
    const int readsBefore = platform->pasteboard->dataRequests();
    pollClipboard();
    ASSERT_EQ(clipCount(), 1);
    EXPECT_GT(platform->pasteboard->dataRequests(), readsBefore);
    auto page = store().page(SearchQuery{}, std::nullopt, false, 10, std::nullopt);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->items.size(), 1u);
    EXPECT_EQ(page->items[0].createdAt, clock->now()) << "stamped by the one clock";
    auto representations = store().representations(page->items[0].id);
    ASSERT_TRUE(representations.has_value());

    // Pasting it into the editor: the paste key goes to the fake poster once the editor is in front.
    std::optional<PasteEngine::Result> result;
    delegate->paste()->pasteEngine()->paste(
        {*representations}, platform->editor, [] {},
        [&](const PasteEngine::Result& outcome) { result = outcome; });
    for (int step = 0; step < 100 && !result; ++step)
        clock->advance(0.05);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, PasteEngine::Result::pasted());
    const auto& posted = platform->posting->posted();
    EXPECT_TRUE(std::ranges::any_of(posted, [](const PostedKeyEvent& key) {
        return key.event.isKeyDown && key.event.keyCode == KeyCodes::v &&
               (key.event.flags & KeyFlags::command) != 0;
    }));
    EXPECT_EQ(platform->applications->frontmostApplication(), platform->editor);

    // The paste's write is in the ledger the monitor reads, so the monitor does not even read it.
    const int pasted = platform->pasteboard->changeCount();
    EXPECT_EQ(delegate->services().ownPasteboardWrites->kind(pasted), OwnPasteboardWrite::alreadyRecorded);
    const int readsAfterPaste = platform->pasteboard->dataRequests();
    pollClipboard();
    EXPECT_EQ(platform->pasteboard->dataRequests(), readsAfterPaste);
    EXPECT_EQ(clipCount(), 1);
}

TEST_F(AppGraphTest, EachServiceIsMadeOnceOverTheOneClockAndMainQueue)
{
    launch();
    ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    const AppServices& services = delegate->services();
    EXPECT_EQ(services.clock, clock);
    EXPECT_EQ(services.mainQueue, queue);
    // The capture cards, the reading of a region's text and the scrolling capture session take
    // their keys through key grabs of their own, apart from the global shortcuts'.
    const std::map<std::string, int> once{
        {"pasteboard", 1},      {"workspace", 1},     {"eventPoster", 1},   {"applicationControl", 1},
        {"keyMonitor", 1},      {"permissions", 1},   {"ocrEngine", 1},     {"codeDetector", 1},
        {"modifierMonitor", 1}, {"clickWatcher", 1},  {"hotKeys", 4},       {"activeWindowWatcher", 1},
        {"colorScheme", 1},     {"screenCapture", 1}, {"scrollCapture", 1}, {"fileWorkspace", 1},
        {"audioRecording", 1},  {"translation", 1}};
    EXPECT_EQ(platform->opened, once);
    for (const Clock* given : platform->clocks)
        EXPECT_EQ(given, clock.get());
    for (const MainQueue* given : platform->queues)
        EXPECT_EQ(given, queue.get());

    // The desktop's answers reach the permissions; the fake engine's English makes Live Text work,
    // asked when it is first wanted: launching asks the recognition engine nothing (the real one is
    // loaded by its first question).
    ASSERT_NE(services.permissions, nullptr);
    EXPECT_TRUE(services.permissions->isGranted(TulvoSystemPermission::screenRecording));
    EXPECT_FALSE(services.permissions->isGranted(TulvoSystemPermission::accessibility));
    ASSERT_NE(platform->ocrEngine, nullptr);
    EXPECT_EQ(platform->ocrEngine->questions.load(), 0);
    const ImageTextModule* imageText = moduleOf<ImageTextModule>(*delegate);
    ASSERT_NE(imageText, nullptr);
    ASSERT_NE(imageText->liveText(), nullptr);
    EXPECT_TRUE(imageText->liveText()->isSupported());
    EXPECT_GT(platform->ocrEngine->questions.load(), 0);

    // One preview window, made on first use.
    const QuickLookPanelAccess panels = services.quickLookPanels();
    EXPECT_EQ(panels.existing(), nullptr);
    QuickLookPanel& made = panels.panel();
    EXPECT_EQ(&services.quickLookPanels().panel(), &made);
    EXPECT_EQ(panels.existing(), &made);
    EXPECT_NE(services.thumbnails, nullptr);
    EXPECT_FALSE(services.fileAccess->isNeeded()) << "this build is the direct channel";
}

// The services the features share are their areas' modules: each is made before the modules that
// use it, runs once launching is done, and follows its settings while it runs.
TEST_F(AppGraphTest, TheSharedServicesAreTheirAreasModulesMadeBeforeTheirUsers)
{
    launch();
    ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    const ModuleResolver* modules = delegate->modules();
    ASSERT_NE(modules, nullptr);
    const std::vector<QString> made = modules->madeOrder();
    const auto at = [&](const char* name) {
        const auto found = std::ranges::find(made, QString::fromLatin1(name));
        EXPECT_NE(found, made.end()) << name << " was not made";
        return found - made.begin();
    };
    for (const char* user : {"PasteQueueModule", "PinsModule", "ScreenCaptureModule", "ClipboardPanelModule",
                             "ScreenRecordingModule", "PresentationModule"})
        EXPECT_LT(at("FloatingToast"), at(user)) << user;
    for (const char* user : {"PinsModule", "ClipboardPanelModule"})
        EXPECT_LT(at("LinkPreviewModule"), at(user)) << user;
    // The text services over images: one recognizer, Live Text and a screenshot's reading.
    for (const char* user : {"HistoryTextRecognitionModule", "TranslationModule", "EditorServicesModule",
                             "PinsModule", "ScreenCaptureModule", "ClipboardPanelModule"})
        EXPECT_LT(at("ImageTextModule"), at(user)) << user;
    for (const char* service : {"HistoryUpkeepModule", "DefaultExclusionModule", "CapturePauseModule",
                                "CopySoundModule", "HistoryTextRecognitionModule", "UpdaterModule"})
        EXPECT_NE(std::ranges::find(made, QString::fromLatin1(service)), made.end()) << service;
    ASSERT_NE(delegate->floatingToast(), nullptr);
    ASSERT_NE(delegate->capturePause(), nullptr);
    ASSERT_NE(delegate->copySound(), nullptr);

    // The text services run from text recognition's launch step on, and the history's images are
    // read with them.
    ImageTextModule* imageText = moduleOf<ImageTextModule>(*delegate);
    ASSERT_NE(imageText, nullptr);
    EXPECT_TRUE(modules->isStarted(*imageText));
    ASSERT_NE(imageText->recognizer(), nullptr);
    ASSERT_NE(imageText->screenshotText(), nullptr);
    HistoryTextRecognitionModule* reading = moduleOf<HistoryTextRecognitionModule>(*delegate);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(modules->isStarted(*reading));
    ASSERT_NE(reading->coordinator(), nullptr);
    EXPECT_TRUE(reading->coordinator()->isEnabled());
    EXPECT_TRUE(reading->coordinator()->isObserving());
}

// The probe keeps an X connection of its own: it is open only while a key display runs, as
// presentation mode's key pill does, and not at launch.
TEST_F(AppGraphTest, ThePasswordProbeIsOpenOnlyWhilePresentationShowsTheKeysTyped)
{
    showOneDisplay();
    settings_testing::storeRecord<PresentationSettings>(
        defaults, [](PresentationSettings& settings) { settings.effectKeyDisplay = true; });
    launch();
    ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    EXPECT_EQ(platform->opened.count("passwordProbe"), 0u);
    PresentationModule* module = moduleOf<PresentationModule>(*delegate);
    ASSERT_NE(module, nullptr);
    PresentationController* presentation = module->presentationController();
    ASSERT_NE(presentation, nullptr);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        presentation->toggle();
        ASSERT_TRUE(presentation->isActive());
        EXPECT_EQ(platform->opened["passwordProbe"], round);
        EXPECT_FALSE(platform->passwordProbe.expired()) << "the key pill asks it while it runs";
        presentation->toggle();
        ASSERT_FALSE(presentation->isActive());
        EXPECT_TRUE(platform->passwordProbe.expired()) << "let go with the key display";
    }
}

TEST_F(AppGraphTest, AServiceThatCannotBeOpenedIsReportedAndWhatNeedsItIsNotBuilt)
{
    struct Case {
        const char* name;
        QString pasteboardError;
        QString posterError;
        const char* report;
        bool recording;
        bool pasting;
    };
    const Case cases[] = {
        {"no clipboard", u"no clipboard here"_qs, {}, "Copies are not recorded.", false, false},
        {"no key poster", {}, u"no keys here"_qs, "Clips cannot be pasted.", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        reports.clear();
        platform = std::make_shared<app_graph_test::FakePlatformServices>();
        platform->pasteboardError = c.pasteboardError;
        platform->posterError = c.posterError;
        launch();
        ASSERT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
        EXPECT_TRUE(reports.front().startsWith(QString::fromUtf8(c.report))) << reports.front().toStdString();
        const QString reason = c.pasteboardError.isEmpty() ? c.posterError : c.pasteboardError;
        EXPECT_TRUE(reports.front().contains(reason)) << reports.front().toStdString();
        EXPECT_NE(delegate->capture()->store(), nullptr) << "the history opens without the desktop";
        EXPECT_EQ(delegate->capture()->monitor() != nullptr, c.recording);
        EXPECT_EQ(delegate->paste()->pasteEngine() != nullptr, c.pasting);
        // Pasting is not even tried without a clipboard.
        EXPECT_EQ(platform->opened["eventPoster"], c.pasteboardError.isEmpty() ? 1 : 0);
    }
}

TEST_F(AppGraphTest, ScrollingCaptureIsOfferedOnlyWhereTheDesktopCanStreamARegion)
{
    for (const bool streams : {true, false}) {
        SCOPED_TRACE(streams);
        delegate.reset();
        platform = std::make_shared<app_graph_test::FakePlatformServices>();
        if (!streams) platform->scrollCaptureError = u"no shared memory"_qs;
        launch();
        EXPECT_EQ(platform->opened["scrollCapture"], 1);
        ASSERT_NE(moduleOf<ScrollCaptureModule>(*delegate), nullptr);
        EXPECT_EQ(moduleOf<ScrollCaptureModule>(*delegate)->isOffered(), streams);
        EXPECT_EQ(delegate->commands().features().has(Feature::scrollingCapture), streams);
        EXPECT_EQ(delegate->commands().find(u"tray.scrollCapture") != nullptr, streams);
    }
}

// Audio-only recording and screen recording are offered where the desktop opens what each needs: the
// one it cannot open has no module, no feature and no command, and the other is offered as ever.
TEST_F(AppGraphTest, EachRecordingIsOfferedOnlyWhereTheDesktopOpensWhatItNeeds)
{
    struct Case {
        const char* name;
        QString audioError;
        bool streamsFrames;
    };
    const Case cases[] = {
        {"both", {}, true},
        {"no sound server", u"no sound server here"_qs, true},
        {"no frames", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        reports.clear();
        platform = std::make_shared<app_graph_test::FakePlatformServices>();
        platform->audioRecordingError = c.audioError;
        if (!c.streamsFrames) platform->frames = nullptr;
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        const bool recordsSound = c.audioError.isEmpty();
        const FeatureSet features = delegate->commands().features();
        EXPECT_EQ(platform->opened["audioRecording"], 1);
        EXPECT_EQ(moduleOf<AudioRecordingModule>(*delegate) != nullptr, recordsSound);
        EXPECT_EQ(features.has(Feature::audioRecording), recordsSound);
        EXPECT_EQ(delegate->commands().find(u"audioRecording.toggle") != nullptr, recordsSound);
        EXPECT_EQ(features.has(Feature::screenRecording), c.streamsFrames);
        EXPECT_EQ(delegate->commands().find(u"recording.toggle") != nullptr, c.streamsFrames);
        // Screen capture runs either way.
        EXPECT_TRUE(features.has(Feature::screenCapture));
    }
}

TEST_F(AppGraphTest, ScrollingCaptureSharesTheScreenGrabbingAndOpensItsOwnServicesWhenASessionStarts)
{
    platform->displays->setScreens({app_graph_test::oneDisplay()});
    launch();
    ASSERT_NE(moduleOf<ScrollCaptureModule>(*delegate), nullptr);
    ASSERT_TRUE(moduleOf<ScrollCaptureModule>(*delegate)->isOffered());
    // One opening of the screen grabbing serves screenshots and scrolling capture.
    EXPECT_EQ(platform->opened["screenCapture"], 1);
    ASSERT_NE(platform->elements, nullptr);
    EXPECT_EQ(platform->scrollCaptureScreen.elements, platform->elements);
    EXPECT_EQ(platform->scrollCaptureScreen.displays, platform->displays);
    // Launching opens nothing that only a session uses.
    EXPECT_EQ(platform->opened.count("scrollCaptureSession"), 0u);
    EXPECT_TRUE(platform->streaming->requests().empty());

    struct Case {
        const char* name;
        double scale;
        QString sessionError;
        bool streams;
    };
    const Case cases[] = {
        {"the displays' scale changed after launch", 2.0, {}, true},
        {"the session's services cannot be opened", 1.5, u"no shared memory"_qs, false},
    };
    ScrollCaptureModule& scrolling = *moduleOf<ScrollCaptureModule>(*delegate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        displayScale = c.scale;
        platform->scrollSessionError = c.sessionError;
        const std::size_t streamsBefore = platform->streaming->requests().size();
        std::vector<ScrollCaptureOutcome> outcomes;
        EXPECT_TRUE(
            scrolling.start(QRectF(4, 4, 40, 30), std::nullopt, QImage(),
                            [&](const ScrollCaptureOutcome& outcome) { outcomes.push_back(outcome); }));
        // The session opens its own services at the scale read as it starts, and the screenshots'
        // grabs answer that scale from then on.
        ASSERT_FALSE(platform->sessionScales.empty());
        EXPECT_EQ(platform->sessionScales.back(), c.scale);
        ASSERT_TRUE(platform->screenScaleOf);
        EXPECT_EQ(platform->screenScaleOf(QString()), c.scale);
        EXPECT_EQ(platform->streaming->requests().size(), streamsBefore + (c.streams ? 1 : 0));
        EXPECT_EQ(scrolling.controller().isActive(), c.streams);
        if (c.streams) {
            // A second start while the session runs is refused and opens nothing.
            const int openings = platform->opened["scrollCaptureSession"];
            EXPECT_FALSE(
                scrolling.start(QRectF(4, 4, 40, 30), std::nullopt, QImage(),
                                [&](const ScrollCaptureOutcome& outcome) { outcomes.push_back(outcome); }));
            EXPECT_EQ(platform->opened["scrollCaptureSession"], openings);
            scrolling.controller().finish(false);
            ASSERT_TRUE(driveUntil([&] { return !outcomes.empty(); }));
            EXPECT_TRUE(outcomes.front().canceled);
        } else {
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes.front().problem, ScrollCaptureOutcome::Problem::streamFailed);
        }
    }
    EXPECT_EQ(platform->opened["scrollCaptureSession"], 2);
    EXPECT_EQ(platform->opened["screenCapture"], 1);
}

TEST_F(AppGraphTest, ACopyOnTheClipboardAsTheProgramStartsIsRecorded)
{
    struct Case {
        const char* name;
        // The process watched the clipboard before it made the delegate, as the program does.
        bool watchedBeforeTheDelegate;
        // The copy comes before the delegate is made, else before its launching finishes.
        bool copiedBeforeTheDelegate;
    };
    const Case cases[] = {
        {"while the delegate launches", false, false},
        {"before the delegate, watched since the process began", true, true},
        // Taken by the one look at the clipboard when recording starts.
        {"before anything watched", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.reset();
        reports.clear();
        QDir(folder.filePath(u"data/Tulvo"_qs)).removeRecursively();
        platform = std::make_shared<app_graph_test::FakePlatformServices>();
        watchedClipboard = c.watchedBeforeTheDelegate ? watchClipboard(platform->pasteboard) : nullptr;
        const auto copy = [this] {
            platform->pasteboard->setItems({{Representation{UTI::plainText, "early"}}});
        };
        if (c.copiedBeforeTheDelegate) copy();
        makeDelegate();
        if (!c.copiedBeforeTheDelegate) copy();
        delegate->applicationDidFinishLaunching();
        ASSERT_NE(delegate->capture()->monitor(), nullptr);
        delegate->capture()->monitor()->waitForPendingIngests();
        EXPECT_EQ(clipCount(), 1);
        // The clipboard is opened once, by whoever watches it first.
        EXPECT_EQ(platform->opened["pasteboard"], c.watchedBeforeTheDelegate ? 0 : 1);
    }
}

TEST_F(AppGraphTest, TheOpenPanelShortcutFollowsTheSettingsAndTogglesThePanelOverTheAppInFront)
{
    launch();
    ASSERT_NE(platform->hotKeys, nullptr);
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);
    const auto openPanel = static_cast<std::uint32_t>(HotkeyAction::openPanel);
    const GlobalHotkeyBinding standard = HotkeySettings::kDefaultOpenPanelHotkey;
    ASSERT_TRUE(platform->hotKeys->held().contains(openPanel));
    EXPECT_EQ(platform->hotKeys->held().at(openPanel),
              (FakeGlobalHotKeyGrabbing::Combination{standard.keyCode, standard.carbonModifiers}));
    EXPECT_EQ(hotkeysOf(*delegate)->status(HotkeyAction::openPanel), HotkeyStatus::registered);

    // Pressed over the editor: the panel opens with the editor as the paste target.
    platform->applications->bringToFront(platform->editor.processID);
    ASSERT_TRUE(platform->hotKeys->press(openPanel));
    EXPECT_TRUE(comesOnScreen(*window));
    EXPECT_EQ(capturedAppOf(*delegate), platform->editor);

    // Pressed again: the panel hides and hands the keyboard back to the editor.
    platform->applications->bringToFront(app_graph_test::FakePlatformServices::kOwnPid);
    ASSERT_TRUE(platform->hotKeys->press(openPanel));
    ASSERT_TRUE(driveUntil([&] { return !window->isPanelVisible() && !window->panelIsHiding(); }));
    EXPECT_EQ(platform->applications->frontmostApplication(), platform->editor);

    // Every change of the shortcuts registers again: another combination, then none.
    SettingsService& settings = delegate->settingsService();
    const GlobalHotkeyBinding other{9, GlobalHotkeyBinding::kControl | GlobalHotkeyBinding::kOption};
    settings.set(&HotkeySettings::openPanel, other);
    ASSERT_TRUE(platform->hotKeys->held().contains(openPanel));
    EXPECT_EQ(platform->hotKeys->held().at(openPanel),
              (FakeGlobalHotKeyGrabbing::Combination{other.keyCode, other.carbonModifiers}));
    settings.set(&HotkeySettings::openPanel, std::nullopt);
    EXPECT_FALSE(platform->hotKeys->held().contains(openPanel));
    EXPECT_FALSE(platform->hotKeys->press(openPanel));
    EXPECT_FALSE(window->isPanelVisible());
}

TEST_F(AppGraphTest, TheTrayIsLookedForOnlyOnceLaunchingIsDone)
{
    int asked = 0;
    trayAvailability = [&] {
        ++asked;
        return false;
    };
    launch();
    // Launching did not wait for the desktop's answer.
    EXPECT_EQ(asked, 0);
    ASSERT_NE(delegate->shell(), nullptr);
    EXPECT_FALSE(delegate->shell()->hasTrayIcon());
    queue->runPending();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(delegate->shell()->hasTrayIcon());
    // The menu works without the icon: the tray's commands are there.
    EXPECT_TRUE(delegate->commands().trigger(u"tray.pauseFor15Minutes"));
}

TEST_F(AppGraphTest, TheTrayMenuPausesRecordingAndItResumesOnTimeOrByHand)
{
    launch();
    TrayShell& tray = *delegate->shell();
    const CommandRegistry& commands = delegate->commands();
    ASSERT_TRUE(copyIsRecorded(u"before the pause"_qs));

    // Fifteen minutes: saved, shown, and copies are not recorded meanwhile.
    ASSERT_TRUE(commands.trigger(u"tray.pauseFor15Minutes"));
    EXPECT_TRUE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    EXPECT_EQ(delegate->settingsService().current<ClipboardCaptureSettings>().pausedUntil,
              clock->now() + 15 * 60);
    EXPECT_EQ(SettingsStore(defaults).load<ClipboardCaptureSettings>().pausedUntil, clock->now() + 15 * 60);
    EXPECT_TRUE(tray.showsPause());
    EXPECT_TRUE(tray.toolTip().contains(u"15 min"_qs)) << tray.toolTip().toStdString();
    EXPECT_FALSE(copyIsRecorded(u"during the pause"_qs));

    // The pause ends on the clock: copies are recorded again.
    clock->advance(14 * 60);
    EXPECT_TRUE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    clock->advance(61);
    EXPECT_FALSE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    EXPECT_FALSE(tray.showsPause());
    EXPECT_TRUE(copyIsRecorded(u"after the pause"_qs));

    // Until resumed; a typed duration that is not a number changes nothing.
    ASSERT_TRUE(commands.trigger(tray_command::pauseIndefinitely));
    EXPECT_TRUE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    EXPECT_EQ(delegate->settingsService().current<ClipboardCaptureSettings>().pausedUntil, std::nullopt);
    prompts->pauseMinutes = [] { return std::optional<QString>(u"soon"_qs); };
    // Pausing again while paused is not offered: resuming is.
    EXPECT_FALSE(commands.trigger(tray_command::pauseCustom));
    EXPECT_EQ(delegate->settingsService().current<ClipboardCaptureSettings>().pausedUntil, std::nullopt);
    EXPECT_FALSE(copyIsRecorded(u"paused until resumed"_qs));
    ASSERT_TRUE(commands.trigger(tray_command::resume));
    EXPECT_FALSE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    EXPECT_FALSE(tray.showsPause());
    EXPECT_FALSE(SettingsStore(defaults).load<ClipboardCaptureSettings>().paused);
    EXPECT_TRUE(copyIsRecorded(u"resumed"_qs));

    // A typed number of minutes.
    ASSERT_TRUE(commands.trigger(tray_command::pauseCustom));
    EXPECT_FALSE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    prompts->pauseMinutes = [] { return std::optional<QString>(u" 30 "_qs); };
    ASSERT_TRUE(commands.trigger(tray_command::pauseCustom));
    EXPECT_EQ(delegate->settingsService().current<ClipboardCaptureSettings>().pausedUntil,
              clock->now() + 30 * 60);
}

TEST_F(AppGraphTest, TheTrayIconTogglesThePanel)
{
    launch();
    TrayShell& tray = *delegate->shell();
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);
    tray.activate();
    EXPECT_TRUE(comesOnScreen(*window));
    tray.activate();
    ASSERT_TRUE(driveUntil([&] { return !window->isPanelVisible() && !window->panelIsHiding(); }));

    // The menu's open entry names the shortcut of the settings.
    EXPECT_EQ(TrayShell::shortcutLabel(HotkeySettings::kDefaultOpenPanelHotkey), u"Ctrl+Shift+V"_qs);
    const QList<QAction*> rows = tray.menu()->actions();
    EXPECT_TRUE(std::ranges::any_of(
        rows, [](const QAction* row) { return row->text().endsWith(u"\tCtrl+Shift+V"_qs); }));
}

TEST_F(AppGraphTest, APauseSavedByTheLastRunEndsOnTimeOrAtLaunchWhenItIsOver)
{
    settings_testing::storeRecord<ClipboardCaptureSettings>(defaults, [&](auto& settings) {
        settings.paused = true;
        settings.pausedUntil = clock->now() - 1;
    });
    launch();
    EXPECT_FALSE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    EXPECT_FALSE(delegate->shell()->showsPause());
    EXPECT_TRUE(copyIsRecorded(u"after an old pause"_qs));

    delegate.reset();
    settings_testing::storeRecord<ClipboardCaptureSettings>(defaults, [&](auto& settings) {
        settings.paused = true;
        settings.pausedUntil = clock->now() + 60;
    });
    launch();
    EXPECT_TRUE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    EXPECT_TRUE(delegate->shell()->showsPause());
    EXPECT_FALSE(copyIsRecorded(u"paused at launch"_qs));
    clock->advance(61);
    EXPECT_FALSE(delegate->settingsService().current<ClipboardCaptureSettings>().paused);
    EXPECT_TRUE(copyIsRecorded(u"after the saved pause"_qs));
}

TEST_F(AppGraphTest, APanelOpenedOverThisApplicationPastesIntoTheLastOtherApplicationInFront)
{
    launch();
    ASSERT_NE(platform->activeWindow, nullptr);
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);
    const RunningApplication viewer{200, u"org.example.viewer"_qs, u"Viewer"_qs, 0};
    platform->applications->addApplication(viewer);

    // The editor, then this application come to the front: the editor stays the last other one.
    platform->applications->bringToFront(platform->editor.processID);
    platform->activeWindow->changed();
    platform->applications->bringToFront(app_graph_test::FakePlatformServices::kOwnPid);
    platform->activeWindow->changed();
    EXPECT_EQ(window->lastExternalApp(), platform->editor);

    window->openPanel();
    EXPECT_EQ(capturedAppOf(*delegate), platform->editor);
    window->hide(0.0);
    ASSERT_TRUE(driveUntil([&] { return !window->isPanelVisible() && !window->panelIsHiding(); }));

    // Without a change reported, a later application is not known.
    platform->applications->bringToFront(viewer.processID);
    platform->applications->bringToFront(app_graph_test::FakePlatformServices::kOwnPid);
    window->openPanel();
    EXPECT_EQ(capturedAppOf(*delegate), platform->editor);
}

TEST_F(AppGraphTest, TheTrayFullScreenCaptureCopiesTheDisplayIntoTheHistoryAndShowsItsCard)
{
    const CaptureScreen screen = oneDisplay();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    picture.setPixelColor(3, 5, Qt::white);
    platform->displays->setScreens({screen});
    platform->displays->setPointer(QPoint(10, 10));
    platform->displays->setImage(screen.displayID, picture);
    launch();
    ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    ScreenCaptureModule* capture = moduleOf<ScreenCaptureModule>(*delegate);
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(capture->coordinator(), nullptr);

    ASSERT_TRUE(delegate->commands().trigger(tray_command::captureFullScreen));
    ASSERT_TRUE(driveUntil([&] { return clipCount() == 1; }));
    auto page = store().page(SearchQuery{}, std::nullopt, false, 10, std::nullopt);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->items.size(), 1u);
    EXPECT_EQ(page->items[0].kind, ClipKind::image);
    EXPECT_EQ(page->items[0].subkind, ClipSubkind::screenshot);

    // The clipboard holds exactly the display's pixels, as PNG, recorded as the program's own write.
    ASSERT_TRUE(driveUntil([&] { return !platform->pasteboard->items().empty(); }));
    const auto items = platform->pasteboard->items();
    const auto png = std::ranges::find(items.front(), UTI::png, &Representation::uti);
    ASSERT_NE(png, items.front().end());
    EXPECT_EQ(QImage::fromData(png->data).convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(delegate->services().ownPasteboardWrites->kind(platform->pasteboard->changeCount()),
              OwnPasteboardWrite::alreadyRecorded);
    const int reads = platform->pasteboard->dataRequests();
    pollClipboard();
    EXPECT_EQ(platform->pasteboard->dataRequests(), reads);
    EXPECT_EQ(clipCount(), 1);

    // Its card is on screen.
    ASSERT_NE(capture->cards(), nullptr);
    EXPECT_TRUE(driveUntil([&] { return capture->cards()->visibleCount() == 1; }));
}

TEST_F(AppGraphTest, ACaptureWaitsForTheOpenPanelToLeaveTheScreen)
{
    const CaptureScreen screen = oneDisplay();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    platform->displays->setScreens({screen});
    platform->displays->setImage(screen.displayID, picture);
    launch();
    PanelWindowController* window = panelWindowOf(*delegate);
    ASSERT_NE(window, nullptr);
    window->openPanel();
    ASSERT_TRUE(comesOnScreen(*window));

    // The grab is held where it starts: the panel must be gone by then, or it would be in the picture.
    platform->displays->holdGrabs(true);
    const int grabsBefore = platform->displays->grabCalls();
    ASSERT_TRUE(delegate->commands().trigger(tray_command::captureFullScreen));
    ASSERT_TRUE(driveUntil([&] { return platform->displays->grabCalls() > grabsBefore; }));
    EXPECT_FALSE(window->isPanelVisible());
    platform->displays->holdGrabs(false);
    EXPECT_TRUE(driveUntil([&] { return clipCount() == 1; }));
}

TEST_F(AppGraphTest, TheScreenshotShortcutStartsASessionOverTheDisplays)
{
    const CaptureScreen screen = oneDisplay();
    platform->displays->setScreens({screen});
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    platform->displays->setImage(screen.displayID, picture);
    launch();
    const auto screenshot = static_cast<std::uint32_t>(HotkeyAction::screenshot);
    ASSERT_TRUE(platform->hotKeys->held().contains(screenshot));
    EXPECT_EQ(hotkeysOf(*delegate)->status(HotkeyAction::screenshot), HotkeyStatus::registered);

    // The session freezes the display: its grab is the sentinel that the shortcut reached it.
    const int grabsBefore = platform->displays->grabCalls();
    ASSERT_TRUE(platform->hotKeys->press(screenshot));
    EXPECT_TRUE(driveUntil([&] { return platform->displays->grabCalls() > grabsBefore; }));
}

// The modules end in the order of their graph, each before what it needs or wants, with a recording's
// selection up (its overlays use the recording's arming and the shortcuts' keyboard). Ended one by
// one, each stopped and destroyed before the next stops, a stop that reached a module already ended
// would reach freed memory, which the sanitizer build reports.
TEST_F(AppGraphTest, TheModulesEndInTheOrderOfTheirGraphAndNoStopReachesOneAlreadyEnded)
{
    platform->displays->setScreens({oneDisplay()});
    launch();
    ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    ModuleResolver* modules = const_cast<ModuleResolver*>(delegate->modules());
    ASSERT_NE(modules, nullptr);
    const std::vector<QString> order = modules->endOrder();
    const auto at = [&](const char* name) {
        const auto found = std::ranges::find(order, QString::fromLatin1(name));
        EXPECT_NE(found, order.end()) << name;
        return found - order.begin();
    };
    // Screen capture records with the recording's parts, whose live drawing watches keys with the
    // shortcuts' keyboard monitor.
    EXPECT_LT(at("ScreenCaptureModule"), at("ScreenRecordingModule"));
    EXPECT_LT(at("ScreenRecordingModule"), at("HotkeysModule"));
    // The settings window shows the pages, which show the panel's model.
    EXPECT_LT(at("SettingsWindowModule"), at("PanelSettingsModule"));
    EXPECT_LT(at("SettingsWindowModule"), at("HistorySettingsModule"));
    // The sync over its engine; the shared grabbing last of the capture parts.
    EXPECT_LT(at("SyncModule"), at("CloudSyncModule"));
    EXPECT_LT(at("ScreenCaptureModule"), at("SharedScreenCapture"));

    // A recording of a region picked as the record mode's selection hands it over, running with its
    // live drawing.
    settings_testing::storeRecord<RecordingSettings>(
        defaults, [](RecordingSettings& recording) { recording.countdown = 0; });
    ScreenCaptureModule* capture = moduleOf<ScreenCaptureModule>(*delegate);
    ASSERT_NE(capture, nullptr);
    CaptureCoordinator* coordinator = capture->coordinator();
    ASSERT_NE(coordinator, nullptr);
    ScreenRecorder::Pick pick;
    pick.screenRect = QRectF(40, 40, 320, 200);
    coordinator->recordRegionPicked(pick);
    ASSERT_TRUE(driveUntil([&] { return coordinator->recordingState() == CaptureSession::State::capturing; }))
        << int(coordinator->recordingState());
    modules->endEachInTurn();
    EXPECT_EQ(moduleOf<ScreenCaptureModule>(*delegate), nullptr);
    EXPECT_EQ(moduleOf<HotkeysModule>(*delegate), nullptr);
    // What was queued for the ended modules runs as nothing.
    clock->advance(1);
}

} // namespace tulvo::testing
