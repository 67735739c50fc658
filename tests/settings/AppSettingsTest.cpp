#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tulvo::testing {

TEST(AppSettingsTest, DefaultRecord)
{
    const AppSettings& d = AppSettings::defaults();
    EXPECT_EQ(d.panelDisplayMode, PanelDisplayMode::window);
    EXPECT_EQ(d.barHeight, 340);
    EXPECT_EQ(d.openWindowPosition, OpenWindowPosition::activeScreenCenter);
    EXPECT_EQ(d.windowOriginX, std::nullopt);
    EXPECT_EQ(d.windowOriginY, std::nullopt);
    EXPECT_TRUE(d.returnToTopAfterPaste);
    EXPECT_EQ(d.historyLimit, 0);
    EXPECT_EQ(d.retentionDays, 0);
    EXPECT_FALSE(d.paused);
    EXPECT_EQ(d.pausedUntil, std::nullopt);
    EXPECT_EQ(d.windowWidth, 960);
    EXPECT_EQ(d.windowHeight, 640);
    EXPECT_EQ(d.listWidth, 340);
    EXPECT_EQ(d.openPanelHotkey, (GlobalHotkeyBinding{9, 768}));
    EXPECT_EQ(d.pinFirstItemHotkey, (GlobalHotkeyBinding{35, 768}));
    EXPECT_EQ(d.screenshotHotkey, (GlobalHotkeyBinding{19, 768}));
    for (auto field : {&AppSettings::captureTextHotkey, &AppSettings::scrollCaptureHotkey,
                       &AppSettings::delayedScreenshotHotkey, &AppSettings::recordingPauseHotkey,
                       &AppSettings::audioRecordingHotkey, &AppSettings::audioRecordingPauseHotkey,
                       &AppSettings::presentationHotkey, &AppSettings::presentationAnnotateHotkey,
                       &AppSettings::pasteQueueHotkey})
        EXPECT_EQ(d.*field, std::nullopt);
    EXPECT_EQ(d.screenshotDelaySeconds, 5);
    EXPECT_TRUE(d.captureCardEnabled);
    EXPECT_EQ(d.captureCardCorner, CaptureCardCorner::bottomRight);
    EXPECT_EQ(d.captureCardDismissSeconds, 10);
    EXPECT_EQ(d.captureLibraryLimit, 0);
    EXPECT_FALSE(d.captureHandledBySiblingApp);
    EXPECT_TRUE(d.screenshotElementSnap);
    EXPECT_FALSE(d.screenshotDropShadow);
    EXPECT_FALSE(d.captureProcessVisibleToOtherApps);
    EXPECT_FALSE(d.scrollCaptureAutoScroll);
    EXPECT_FALSE(d.scrollCaptureForcePointerWarp);
    EXPECT_EQ(d.recordingHotkey, (GlobalHotkeyBinding{19, 4608}));
    EXPECT_EQ(d.recordingFPS, 30);
    EXPECT_EQ(d.recordingGIFFPS, 10);
    EXPECT_EQ(d.recordingScale, 2);
    EXPECT_TRUE(d.recordingShowsCursor);
    EXPECT_EQ(d.recordingCountdown, 3);
    EXPECT_FALSE(d.recordingCaptureSystemAudio);
    EXPECT_FALSE(d.recordingCaptureMic);
    EXPECT_FALSE(d.recordingCameraEnabled);
    EXPECT_EQ(d.recordingCameraDeviceID, std::nullopt);
    EXPECT_EQ(d.recordingCameraSize, 0);
    EXPECT_EQ(d.recordingCameraShape, RecordingCameraShape::circle);
    EXPECT_FALSE(d.recordingCameraMirrored);
    EXPECT_EQ(d.recordingCameraBackground, RecordingCameraBackground::none);
    EXPECT_EQ(d.recordingCameraQuality, RecordingCameraQuality::hd720);
    EXPECT_EQ(d.audioRecordingInputDeviceID, std::nullopt);
    EXPECT_EQ(d.audioRecordingMaxMinutes, 0);
    EXPECT_EQ(d.audioRecordingQuality, AudioRecordingQuality::standard);
    EXPECT_FALSE(d.audioRecordingCapturesSystemAudio);
    EXPECT_EQ(d.annotationDrawModifier, DoubleTapModifier::control);
    EXPECT_FALSE(d.pasteQueueKeepsListWhenDone);
    EXPECT_EQ(d.translateRegionHotkey, (GlobalHotkeyBinding{19, 2560}));
    EXPECT_FALSE(d.autoTranslateClipboard);
    EXPECT_FALSE(d.autoTranslateAllowsCloud);
    EXPECT_EQ(d.presentationDrawModifier, DoubleTapModifier::control);
    EXPECT_EQ(d.doubleTapModifier, DoubleTapModifier::off);
    EXPECT_EQ(d.pinFirstItemDoubleTapModifier, DoubleTapModifier::off);
    EXPECT_TRUE(d.textSnippetExpansionEnabled);
    EXPECT_EQ(d.textExpansionPrefix, u";"_qs);
    EXPECT_FALSE(d.textExpansionCaseSensitive);
    EXPECT_EQ(d.textExpansionDirectTextLimit, 512);
    EXPECT_TRUE(d.blockedApps.empty());
    EXPECT_EQ(d.captureMode, CaptureConfig::Mode::blacklist);
    EXPECT_EQ(d.categories, FilterCategory::builtinDefaults());
    EXPECT_TRUE(d.previewVisible);
    EXPECT_TRUE(d.resetSearchOnPanelHide);
    EXPECT_FALSE(d.syncEnabled);
    EXPECT_EQ(d.syncImageAssetLimitMB, 20);
    EXPECT_EQ(d.syncAssetPrefetchMB, 10);
    EXPECT_EQ(d.syncFileContentMB, 0);
}

TEST(AppSettingsTest, ABlankRecordLeavesThePanelAndPinShortcutsOff)
{
    const AppSettings blank;
    EXPECT_EQ(blank.openPanelHotkey, std::nullopt);
    EXPECT_EQ(blank.pinFirstItemHotkey, std::nullopt);
    EXPECT_EQ(blank.screenshotHotkey, AppSettings::defaults().screenshotHotkey);
}

TEST(AppSettingsTest, Clamps)
{
    struct Case {
        double in;
        double bar;
    };
    for (const Case& c :
         {Case{100, 240}, Case{240, 240}, Case{400, 400}, Case{560, 560}, Case{1000, 560}, Case{-5, 240}}) {
        EXPECT_EQ(AppSettings::clampedBarHeight(c.in), c.bar) << c.in;
    }
    EXPECT_EQ(AppSettings::clampedWindowSize(100, 2000), (AppSettings::WindowSize{200, 900}));
    EXPECT_EQ(AppSettings::clampedWindowSize(5000, 10), (AppSettings::WindowSize{1280, 300}));
    EXPECT_EQ(AppSettings::clampedWindowSize(960, 640), (AppSettings::WindowSize{960, 640}));
}

TEST(AppSettingsTest, PauseRemainingComponents)
{
    struct Case {
        double seconds;
        std::int64_t hours;
        std::int64_t minutes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t maxMinutes = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {0, 0, 1},
        {-100, 0, 1},
        {30, 0, 1},
        {60, 0, 1},
        {61, 0, 2},
        {3600, 1, 0},
        {3601, 1, 1},
        {7260, 2, 1},
        {std::nan(""), 0, 1},
        {-inf, 0, 1},
        {inf, maxMinutes / 60, maxMinutes % 60},
        {1e300, maxMinutes / 60, maxMinutes % 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppSettings::pauseRemainingComponents(c.seconds),
                  (AppSettings::PauseRemaining{c.hours, c.minutes}))
            << c.seconds;
}

TEST(AppSettingsTest, RetentionPolicyFromLimits)
{
    struct Case {
        std::int64_t historyLimit;
        std::int64_t retentionDays;
        RetentionPolicy::Count count;
        RetentionPolicy::Age age;
    };
    using C = RetentionPolicy::Count;
    using A = RetentionPolicy::Age;
    const Case cases[] = {
        {100, 7, C::n100, A::d7},
        {500, 30, C::n500, A::d30},
        {2000, 90, C::n2000, A::d90},
        {0, 0, C::unlimited, A::forever},
        {1000, 1, C::unlimited, A::forever},
        {-100, -7, C::unlimited, A::forever},
    };
    for (const Case& c : cases) {
        AppSettings settings = AppSettings::defaults();
        settings.historyLimit = c.historyLimit;
        settings.retentionDays = c.retentionDays;
        EXPECT_EQ(settings.retentionPolicy(),
                  (RetentionPolicy{c.count, c.age, RetentionPolicy::kDefaultAttachmentByteCap}))
            << c.historyLimit << " " << c.retentionDays;
    }
}

TEST(AppSettingsTest, CaptureConfigPutsTheFilterInTheListOfTheMode)
{
    AppSettings settings = AppSettings::defaults();
    settings.blockedApps = {{u"a"_qs, std::nullopt}, {u"b"_qs, u"B"_qs}, {u"a"_qs, u"again"_qs}};
    settings.historyLimit = 500;
    settings.paused = true;

    CaptureConfig blacklist = settings.captureConfig();
    EXPECT_EQ(blacklist.mode, CaptureConfig::Mode::blacklist);
    EXPECT_EQ(blacklist.blacklist, (QSet<QString>{u"a"_qs, u"b"_qs}));
    EXPECT_TRUE(blacklist.whitelist.isEmpty());
    EXPECT_TRUE(blacklist.isPaused);
    EXPECT_EQ(blacklist.activeInterval, 0.2);
    EXPECT_EQ(blacklist.idleInterval, 1.0);
    EXPECT_EQ(blacklist.idleAfter, 20.0);
    EXPECT_EQ(blacklist.retentionPolicy, settings.retentionPolicy());

    settings.captureMode = CaptureConfig::Mode::whitelist;
    const CaptureConfig whitelist = settings.captureConfig();
    EXPECT_TRUE(whitelist.blacklist.isEmpty());
    EXPECT_EQ(whitelist.whitelist, (QSet<QString>{u"a"_qs, u"b"_qs}));

    // An empty filter gives two empty lists in either mode.
    settings.blockedApps.clear();
    EXPECT_TRUE(settings.captureConfig().whitelist.isEmpty());
    EXPECT_TRUE(settings.captureConfig().blacklist.isEmpty());
}

TEST(AppSettingsTest, APauseEndAloneDoesNotPause)
{
    AppSettings settings = AppSettings::defaults();
    settings.paused = false;
    settings.pausedUntil = 4'000'000'000.0;
    EXPECT_FALSE(settings.captureConfig().isPaused);
}

TEST(AppSettingsTest, DoubleTapModifiersAreOffInTheAppStoreChannel)
{
    AppSettings settings = AppSettings::defaults();
    settings.doubleTapModifier = DoubleTapModifier::option;
    settings.pinFirstItemDoubleTapModifier = DoubleTapModifier::command;
    EXPECT_EQ(settings.effectiveDoubleTapModifier(BuildTarget::tulvoDirect), DoubleTapModifier::option);
    EXPECT_EQ(settings.effectivePinFirstItemDoubleTapModifier(BuildTarget::zembraDirect),
              DoubleTapModifier::command);
    for (const BuildTarget& target :
         {BuildTarget::tulvoAppStore, BuildTarget::zembraAppStore, BuildTarget::dravoAppStore}) {
        EXPECT_EQ(settings.effectiveDoubleTapModifier(target), DoubleTapModifier::off);
        EXPECT_EQ(settings.effectivePinFirstItemDoubleTapModifier(target), DoubleTapModifier::off);
    }
}

TEST(AppSettingsTest, EqualityIsFieldByFieldAndOrderMatters)
{
    AppSettings a = AppSettings::defaults();
    AppSettings b = a;
    EXPECT_EQ(a, b);

    a.blockedApps = {{u"x"_qs, std::nullopt}, {u"y"_qs, std::nullopt}};
    b.blockedApps = {{u"y"_qs, std::nullopt}, {u"x"_qs, std::nullopt}};
    EXPECT_NE(a, b);

    b = a;
    std::reverse(b.categories.begin(), b.categories.end());
    EXPECT_NE(a, b);

    b = a;
    b.windowOriginX = 0.0;
    EXPECT_NE(a, b); // absent is not zero
    b = a;
    b.syncFileContentMB = 1; // the last field counts too
    EXPECT_NE(a, b);
}

} // namespace tulvo::testing
