#include "hotkeys/HotkeySettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

DoubleTapModifier HotkeySettings::effectiveDoubleTapModifier(const BuildTarget& target) const
{
    return target.channel == BuildChannel::appStore ? DoubleTapModifier::off : doubleTapModifier;
}

DoubleTapModifier HotkeySettings::effectivePinFirstItemDoubleTapModifier(const BuildTarget& target) const
{
    return target.channel == BuildChannel::appStore ? DoubleTapModifier::off : pinFirstItemDoubleTapModifier;
}

std::span<const StoredField<HotkeySettings>> HotkeySettings::storedFields()
{
    using namespace stored_field;
    using enum HotkeyFallback;
    using S = HotkeySettings;
    static const std::vector<StoredField<HotkeySettings>> fields{
        // The panel shortcut's key code and modifiers keep the names of the first release.
        hotkey<registered>(&S::openPanel, "openPanelHotkeyEnabled", "globalHotkeyKeyCode",
                           "globalHotkeyModifiers", toDefault),
        hotkey<registered>(&S::pinFirstItem, "pinFirstItemHotkeyEnabled", "pinFirstItemHotkeyKeyCode",
                           "pinFirstItemHotkeyModifiers", toDefault),
        hotkey<registered>(&S::screenshot, "screenshotHotkeyEnabled", "screenshotHotkeyKeyCode",
                           "screenshotHotkeyModifiers", toDefault),
        hotkey(&S::captureText, "captureTextHotkeyEnabled", "captureTextHotkeyKeyCode",
               "captureTextHotkeyModifiers", toOff),
        hotkey(&S::scrollCapture, "scrollCaptureHotkeyEnabled", "scrollCaptureHotkeyKeyCode",
               "scrollCaptureHotkeyModifiers", toOff),
        hotkey(&S::delayedScreenshot, "delayedScreenshotHotkeyEnabled", "delayedScreenshotHotkeyKeyCode",
               "delayedScreenshotHotkeyModifiers", toOff),
        hotkey<registered>(&S::recording, "recordingHotkeyEnabled", "recordingHotkeyKeyCode",
                           "recordingHotkeyModifiers", toDefault),
        hotkey(&S::recordingPause, "recordingPauseHotkeyEnabled", "recordingPauseHotkeyKeyCode",
               "recordingPauseHotkeyModifiers", toOff),
        hotkey(&S::audioRecording, "audioRecordingHotkeyEnabled", "audioRecordingHotkeyKeyCode",
               "audioRecordingHotkeyModifiers", toOff),
        hotkey(&S::audioRecordingPause, "audioRecordingPauseHotkeyEnabled",
               "audioRecordingPauseHotkeyKeyCode", "audioRecordingPauseHotkeyModifiers", toOff),
        hotkey(&S::presentation, "presentationHotkeyEnabled", "presentationHotkeyKeyCode",
               "presentationHotkeyModifiers", toOff),
        hotkey(&S::presentationAnnotate, "presentationAnnotateHotkeyEnabled",
               "presentationAnnotateHotkeyKeyCode", "presentationAnnotateHotkeyModifiers", toOff),
        hotkey(&S::pasteQueue, "pasteQueueHotkeyEnabled", "pasteQueueHotkeyKeyCode",
               "pasteQueueHotkeyModifiers", toOff),
        hotkey(&S::translateRegion, "translateRegionHotkeyEnabled", "translateRegionHotkeyKeyCode",
               "translateRegionHotkeyModifiers", toDefault),
        field<Choice, registered>(&S::presentationDrawModifier, "presentationDrawModifier"),
        field<Choice, registered>(&S::doubleTapModifier, "doubleTapModifier"),
        field<Choice, registered>(&S::pinFirstItemDoubleTapModifier, "pinFirstItemDoubleTapModifier"),
    };
    return fields;
}

} // namespace tulvo
