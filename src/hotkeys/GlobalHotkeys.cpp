#include "hotkeys/GlobalHotkeys.h"

#include "diagnostics/TulvoLog.h"
#include "hotkeys/HotkeyBinding.h"
#include "system/SiblingApp.h"

#include <QPointer>

namespace tulvo {

namespace global_hotkeys_detail {

struct Row {
    HotkeyAction action;
    // The start of the registration line; none for a shortcut without one.
    const char* prefix;
    // The line of a shortcut left unregistered; none for the shortcuts without one.
    const char* offLine;
};

// In the order of registration.
constexpr std::array<Row, 12> kRows{{
    {HotkeyAction::openPanel, "[Tulvo] hotkey ", "[Tulvo] open panel hotkey disabled"},
    {HotkeyAction::pinFirstItem, "[Tulvo] pin hotkey ", "[Tulvo] pin hotkey disabled"},
    {HotkeyAction::screenshot, "[Tulvo] screenshot hotkey ", "[Tulvo] screenshot hotkey disabled"},
    {HotkeyAction::captureText, "[Tulvo] capture-text hotkey ", "[Tulvo] capture-text hotkey disabled"},
    {HotkeyAction::recording, "[Tulvo] recording hotkey ", "[Tulvo] recording hotkey disabled"},
    {HotkeyAction::recordingPause, "[Tulvo] recording pause hotkey ", nullptr},
    {HotkeyAction::audioRecording, "[Tulvo] audio recording hotkey ", nullptr},
    {HotkeyAction::audioRecordingPause, "[Tulvo] audio pause hotkey ", nullptr},
    {HotkeyAction::presentation, "[Tulvo] presentation hotkey ", nullptr},
    {HotkeyAction::presentationAnnotate, nullptr, nullptr},
    {HotkeyAction::translateRegion, "[Tulvo] translate-region hotkey ", nullptr},
    {HotkeyAction::pasteQueue, "[Tulvo] paste-queue hotkey ", nullptr},
}};

const Row& rowOf(HotkeyAction action)
{
    for (const auto& row : kRows)
        if (row.action == action) return row;
    return kRows.front();
}

QString outcomeText(HotkeyStatus status)
{
    switch (status) {
    case HotkeyStatus::registered: return QStringLiteral("true");
    case HotkeyStatus::refused: return QStringLiteral("false (refused: another application holds it)");
    case HotkeyStatus::unavailable: return QStringLiteral("false (unavailable)");
    case HotkeyStatus::off: break;
    }
    return QStringLiteral("false");
}

void run(const std::function<void()>& action)
{
    if (action) action();
}

} // namespace global_hotkeys_detail

GlobalHotkeys::GlobalHotkeys(GlobalHotKeyGrabbing& grabbing, GlobalKeyboardMonitor* keyboard,
                             HotkeyActions actions, BuildTarget target, QObject* parent)
    : QObject(parent), grabbing_(grabbing), keyboard_(keyboard), actions_(std::move(actions)), target_(target)
{
    statuses_.fill(HotkeyStatus::off);
    grabbing_.setPressedHandler([self = QPointer(this)](std::uint32_t id) {
        if (self) self->pressed(id);
    });
}

GlobalHotkeys::~GlobalHotkeys()
{
    grabbing_.setPressedHandler({});
    for (const auto& row : global_hotkeys_detail::kRows)
        grabbing_.release(std::uint32_t(row.action));
}

HotkeyStatus GlobalHotkeys::status(HotkeyAction action) const
{
    return statuses_[index(action)];
}

void GlobalHotkeys::registerRow(HotkeyAction action, const std::optional<GlobalHotkeyBinding>& binding,
                                bool condition)
{
    using namespace global_hotkeys_detail;
    const auto id = std::uint32_t(action);
    grabbing_.release(id);
    statuses_[index(action)] = HotkeyStatus::off;
    const Row& row = rowOf(action);
    if (condition && binding && hotkey_binding::isValid(*binding)) {
        HotkeyStatus status = HotkeyStatus::unavailable;
        switch (grabbing_.grab(id, binding->keyCode, binding->carbonModifiers)) {
        case HotKeyGrabResult::grabbed: status = HotkeyStatus::registered; break;
        case HotKeyGrabResult::refused: status = HotkeyStatus::refused; break;
        case HotKeyGrabResult::unavailable: status = HotkeyStatus::unavailable; break;
        }
        statuses_[index(action)] = status;
        if (row.prefix)
            TulvoLog::plain(QLatin1String(row.prefix) + hotkey_binding::displayName(*binding) +
                            QStringLiteral(" registered: ") + outcomeText(status));
    } else if (row.offLine) {
        TulvoLog::plain(QLatin1String(row.offLine));
    }
}

void GlobalHotkeys::registerFromSettings(const AppSettings& settings)
{
    // A shortcut whose feature this program does not have is not grabbed: it would take the keys
    // from every other application for nothing.
    const auto offered = [](const std::function<void()>& action) { return static_cast<bool>(action); };
    registerRow(HotkeyAction::openPanel, settings.openPanelHotkey, true);
    registerRow(HotkeyAction::pinFirstItem, settings.pinFirstItemHotkey, offered(actions_.pinFirstItem));
    const bool capturing = !SiblingApp::shouldYieldCapture(settings, target_);
    registerRow(HotkeyAction::screenshot, settings.screenshotHotkey,
                capturing && offered(actions_.captureRegion));
    registerRow(HotkeyAction::captureText, settings.captureTextHotkey,
                capturing && offered(actions_.captureText));
    registerRow(HotkeyAction::recording, settings.recordingHotkey,
                capturing && offered(actions_.toggleRecording));
    registerRow(HotkeyAction::recordingPause, settings.recordingPauseHotkey,
                capturing && offered(actions_.toggleRecordingPause));
    registerRow(HotkeyAction::audioRecording, settings.audioRecordingHotkey,
                capturing && offered(actions_.toggleAudioRecording));
    registerRow(HotkeyAction::audioRecordingPause, settings.audioRecordingPauseHotkey,
                capturing && offered(actions_.toggleAudioRecordingPause));
    registerRow(HotkeyAction::presentation, settings.presentationHotkey,
                capturing && offered(actions_.togglePresentation));
    std::optional<QString> exitHotkeyName;
    if (status(HotkeyAction::presentation) == HotkeyStatus::registered && settings.presentationHotkey)
        exitHotkeyName = hotkey_binding::displayName(*settings.presentationHotkey);
    registerRow(HotkeyAction::presentationAnnotate, settings.presentationAnnotateHotkey,
                capturing && offered(actions_.togglePresentationAnnotate));
    registerRow(HotkeyAction::translateRegion, settings.translateRegionHotkey,
                capturing && offered(actions_.translateRegion));
    registerRow(HotkeyAction::pasteQueue, settings.pasteQueueHotkey,
                target_.pasteQueueEnabled() && offered(actions_.togglePasteQueueCollecting));

    if (actions_.presentationSettingsChanged) {
        std::optional<DoubleTapModifier> drawModifier;
        if (target_.channel != BuildChannel::appStore && eventFlag(settings.presentationDrawModifier))
            drawModifier = settings.presentationDrawModifier;
        actions_.presentationSettingsChanged(exitHotkeyName, drawModifier);
    }

    // The double taps: rebuilt every time, which drops a pending first press.
    doubleTap_.reset();
    pinDoubleTap_.reset();
    if (keyboard_) {
        const QPointer self(this);
        doubleTap_ = DoubleTapMonitor::make(
            settings.doubleTapModifier, *keyboard_,
            [self] {
                if (self) global_hotkeys_detail::run(self->actions_.togglePanel);
            },
            target_);
        if (offered(actions_.pinFirstItem))
            pinDoubleTap_ = DoubleTapMonitor::make(
                settings.pinFirstItemDoubleTapModifier, *keyboard_,
                [self] {
                    if (self) global_hotkeys_detail::run(self->actions_.pinFirstItem);
                },
                target_);
    }
    TulvoLog::plain(QStringLiteral("[Tulvo] double-tap ") + rawName(settings.doubleTapModifier) +
                    QStringLiteral(" monitor active: ") + TulvoLog::boolText(doubleTap_ != nullptr));
    TulvoLog::plain(QStringLiteral("[Tulvo] pin double-tap ") +
                    rawName(settings.pinFirstItemDoubleTapModifier) + QStringLiteral(" monitor active: ") +
                    TulvoLog::boolText(pinDoubleTap_ != nullptr));
    Q_EMIT statusChanged();
}

void GlobalHotkeys::pressed(std::uint32_t id)
{
    using global_hotkeys_detail::run;
    switch (HotkeyAction(id)) {
    case HotkeyAction::openPanel: run(actions_.togglePanel); break;
    case HotkeyAction::pinFirstItem: run(actions_.pinFirstItem); break;
    case HotkeyAction::screenshot: run(actions_.captureRegion); break;
    case HotkeyAction::captureText: run(actions_.captureText); break;
    case HotkeyAction::recording: run(actions_.toggleRecording); break;
    case HotkeyAction::audioRecording: run(actions_.toggleAudioRecording); break;
    case HotkeyAction::audioRecordingPause: run(actions_.toggleAudioRecordingPause); break;
    case HotkeyAction::recordingPause: run(actions_.toggleRecordingPause); break;
    case HotkeyAction::presentation: run(actions_.togglePresentation); break;
    case HotkeyAction::presentationAnnotate: run(actions_.togglePresentationAnnotate); break;
    case HotkeyAction::translateRegion: run(actions_.translateRegion); break;
    case HotkeyAction::pasteQueue: run(actions_.togglePasteQueueCollecting); break;
    }
}

} // namespace tulvo
