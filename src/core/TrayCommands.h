#pragma once

// The ids of the tray's commands: the tray host lays its menu out by them, and each feature
// registers the rows it answers under them.

#include <QStringView>

#include <cstdint>

namespace tulvo {

namespace tray_command {
inline constexpr QStringView togglePanel = u"tray.togglePanel";
inline constexpr QStringView togglePasteQueue = u"tray.togglePasteQueue";
inline constexpr QStringView captureRegion = u"tray.captureRegion";
inline constexpr QStringView captureRegionAfterDelay = u"tray.captureRegionAfterDelay";
inline constexpr QStringView captureFullScreen = u"tray.captureFullScreen";
inline constexpr QStringView scrollCapture = u"tray.scrollCapture";
inline constexpr QStringView captureText = u"tray.captureText";
inline constexpr QStringView translateRegion = u"tray.translateRegion";
inline constexpr QStringView toggleRecording = u"tray.toggleRecording";
inline constexpr QStringView recordFullScreen = u"tray.recordFullScreen";
inline constexpr QStringView toggleAudioRecording = u"tray.toggleAudioRecording";
inline constexpr QStringView togglePresentation = u"tray.togglePresentation";
inline constexpr QStringView toggleAllStickers = u"tray.toggleAllStickers";
inline constexpr QStringView checkForUpdates = u"tray.checkForUpdates";
inline constexpr QStringView openSettings = u"tray.openSettings";
inline constexpr QStringView pauseIndefinitely = u"tray.pauseIndefinitely";
inline constexpr QStringView pauseCustom = u"tray.pauseCustom";
inline constexpr QStringView resume = u"tray.resume";
inline constexpr QStringView quit = u"tray.quit";

// The tray's fixed pause durations, in minutes, and the id of the command of each.
struct PauseDuration {
    std::int64_t minutes;
    QStringView command;
};
inline constexpr PauseDuration pauseDurations[] = {
    {1, u"tray.pauseFor1Minute"},    {2, u"tray.pauseFor2Minutes"},   {5, u"tray.pauseFor5Minutes"},
    {15, u"tray.pauseFor15Minutes"}, {30, u"tray.pauseFor30Minutes"}, {60, u"tray.pauseFor1Hour"},
    {180, u"tray.pauseFor3Hours"},   {480, u"tray.pauseFor8Hours"},
};
} // namespace tray_command

} // namespace tulvo
