#pragma once

// Test help for settings records: the names of the fields in which two records differ, so that a
// failed comparison says where.

#include "shared/settings/AppSettings.h"

#include <string>
#include <vector>

namespace tulvo::testing {

inline const std::vector<std::string> kNoDifferences;

inline std::vector<std::string> differingFields(const AppSettings& a, const AppSettings& b)
{
    std::vector<std::string> names;
    auto field = [&](const char* name, auto AppSettings::*member) {
        if (!(a.*member == b.*member)) names.emplace_back(name);
    };
    field("launchAtLogin", &AppSettings::launchAtLogin);
    field("showPanelAtStartup", &AppSettings::showPanelAtStartup);
    field("playSoundOnCopy", &AppSettings::playSoundOnCopy);
    field("panelDisplayMode", &AppSettings::panelDisplayMode);
    field("barHeight", &AppSettings::barHeight);
    field("openWindowPosition", &AppSettings::openWindowPosition);
    field("windowOriginX", &AppSettings::windowOriginX);
    field("windowOriginY", &AppSettings::windowOriginY);
    field("returnToTopAfterPaste", &AppSettings::returnToTopAfterPaste);
    field("historyLimit", &AppSettings::historyLimit);
    field("retentionDays", &AppSettings::retentionDays);
    field("ocrEnabled", &AppSettings::ocrEnabled);
    field("paused", &AppSettings::paused);
    field("pausedUntil", &AppSettings::pausedUntil);
    field("appearanceMode", &AppSettings::appearanceMode);
    field("accentColor", &AppSettings::accentColor);
    field("appLanguage", &AppSettings::appLanguage);
    field("windowWidth", &AppSettings::windowWidth);
    field("windowHeight", &AppSettings::windowHeight);
    field("listWidth", &AppSettings::listWidth);
    field("openPanelHotkey", &AppSettings::openPanelHotkey);
    field("pinFirstItemHotkey", &AppSettings::pinFirstItemHotkey);
    field("screenshotHotkey", &AppSettings::screenshotHotkey);
    field("captureTextHotkey", &AppSettings::captureTextHotkey);
    field("scrollCaptureHotkey", &AppSettings::scrollCaptureHotkey);
    field("delayedScreenshotHotkey", &AppSettings::delayedScreenshotHotkey);
    field("screenshotDelaySeconds", &AppSettings::screenshotDelaySeconds);
    field("captureCardEnabled", &AppSettings::captureCardEnabled);
    field("captureCardCorner", &AppSettings::captureCardCorner);
    field("captureCardDismissSeconds", &AppSettings::captureCardDismissSeconds);
    field("captureLibraryLimit", &AppSettings::captureLibraryLimit);
    field("captureHandledBySiblingApp", &AppSettings::captureHandledBySiblingApp);
    field("screenshotElementSnap", &AppSettings::screenshotElementSnap);
    field("scrollCaptureAutoScroll", &AppSettings::scrollCaptureAutoScroll);
    field("recordingHotkey", &AppSettings::recordingHotkey);
    field("recordingFPS", &AppSettings::recordingFPS);
    field("recordingGIFFPS", &AppSettings::recordingGIFFPS);
    field("recordingScale", &AppSettings::recordingScale);
    field("recordingShowsCursor", &AppSettings::recordingShowsCursor);
    field("recordingCountdown", &AppSettings::recordingCountdown);
    field("recordingCaptureSystemAudio", &AppSettings::recordingCaptureSystemAudio);
    field("recordingCaptureMic", &AppSettings::recordingCaptureMic);
    field("recordingCameraEnabled", &AppSettings::recordingCameraEnabled);
    field("recordingCameraDeviceID", &AppSettings::recordingCameraDeviceID);
    field("recordingCameraSize", &AppSettings::recordingCameraSize);
    field("recordingCameraShape", &AppSettings::recordingCameraShape);
    field("recordingCameraMirrored", &AppSettings::recordingCameraMirrored);
    field("recordingCameraBackground", &AppSettings::recordingCameraBackground);
    field("recordingCameraQuality", &AppSettings::recordingCameraQuality);
    field("recordingPauseHotkey", &AppSettings::recordingPauseHotkey);
    field("audioRecordingHotkey", &AppSettings::audioRecordingHotkey);
    field("audioRecordingPauseHotkey", &AppSettings::audioRecordingPauseHotkey);
    field("audioRecordingInputDeviceID", &AppSettings::audioRecordingInputDeviceID);
    field("audioRecordingMaxMinutes", &AppSettings::audioRecordingMaxMinutes);
    field("audioRecordingQuality", &AppSettings::audioRecordingQuality);
    field("audioRecordingCapturesSystemAudio", &AppSettings::audioRecordingCapturesSystemAudio);
    field("annotationDrawModifier", &AppSettings::annotationDrawModifier);
    field("presentationHotkey", &AppSettings::presentationHotkey);
    field("presentationAnnotateHotkey", &AppSettings::presentationAnnotateHotkey);
    field("pasteQueueHotkey", &AppSettings::pasteQueueHotkey);
    field("pasteQueueKeepsListWhenDone", &AppSettings::pasteQueueKeepsListWhenDone);
    field("translateRegionHotkey", &AppSettings::translateRegionHotkey);
    field("autoTranslateClipboard", &AppSettings::autoTranslateClipboard);
    field("autoTranslateAllowsCloud", &AppSettings::autoTranslateAllowsCloud);
    field("presentationDrawModifier", &AppSettings::presentationDrawModifier);
    field("doubleTapModifier", &AppSettings::doubleTapModifier);
    field("pinFirstItemDoubleTapModifier", &AppSettings::pinFirstItemDoubleTapModifier);
    field("textSnippetExpansionEnabled", &AppSettings::textSnippetExpansionEnabled);
    field("textExpansionPrefix", &AppSettings::textExpansionPrefix);
    field("textExpansionCaseSensitive", &AppSettings::textExpansionCaseSensitive);
    field("textExpansionDirectTextLimit", &AppSettings::textExpansionDirectTextLimit);
    field("blockedApps", &AppSettings::blockedApps);
    field("captureMode", &AppSettings::captureMode);
    field("categories", &AppSettings::categories);
    field("previewVisible", &AppSettings::previewVisible);
    field("resetSearchOnPanelHide", &AppSettings::resetSearchOnPanelHide);
    field("syncEnabled", &AppSettings::syncEnabled);
    field("syncImageAssetLimitMB", &AppSettings::syncImageAssetLimitMB);
    field("syncAssetPrefetchMB", &AppSettings::syncAssetPrefetchMB);
    field("syncFileContentMB", &AppSettings::syncFileContentMB);
    return names;
}

} // namespace tulvo::testing
