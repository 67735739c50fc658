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
