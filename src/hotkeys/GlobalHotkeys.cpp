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
    : QObject(parent), m_grabbing(grabbing), m_keyboard(keyboard), m_actions(std::move(actions)), m_target(target)
{
    m_statuses.fill(HotkeyStatus::off);
    m_grabbing.setPressedHandler([self = QPointer(this)](std::uint32_t id) {
        if (self) self->pressed(id);
    });
}

GlobalHotkeys::~GlobalHotkeys()
{
    m_grabbing.setPressedHandler({});
    for (const auto& row : global_hotkeys_detail::kRows)
        m_grabbing.release(std::uint32_t(row.action));
}

HotkeyStatus GlobalHotkeys::status(HotkeyAction action) const
{
    return m_statuses[index(action)];
}

void GlobalHotkeys::registerRow(HotkeyAction action, const std::optional<GlobalHotkeyBinding>& binding,
                                bool condition)
{
    using namespace global_hotkeys_detail;
    const auto id = std::uint32_t(action);
    m_grabbing.release(id);
    m_statuses[index(action)] = HotkeyStatus::off;
    const Row& row = rowOf(action);
    if (condition && binding && hotkey_binding::isValid(*binding)) {
        HotkeyStatus status = HotkeyStatus::unavailable;
        switch (m_grabbing.grab(id, binding->keyCode, binding->carbonModifiers)) {
        case HotKeyGrabResult::grabbed: status = HotkeyStatus::registered; break;
        case HotKeyGrabResult::refused: status = HotkeyStatus::refused; break;
        case HotKeyGrabResult::unavailable: status = HotkeyStatus::unavailable; break;
        }
        m_statuses[index(action)] = status;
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
    registerRow(HotkeyAction::pinFirstItem, settings.pinFirstItemHotkey, offered(m_actions.pinFirstItem));
    const bool capturing = !SiblingApp::shouldYieldCapture(settings, m_target);
    registerRow(HotkeyAction::screenshot, settings.screenshotHotkey,
                capturing && offered(m_actions.captureRegion));
    registerRow(HotkeyAction::captureText, settings.captureTextHotkey,
                capturing && offered(m_actions.captureText));
    registerRow(HotkeyAction::recording, settings.recordingHotkey,
                capturing && offered(m_actions.toggleRecording));
    registerRow(HotkeyAction::recordingPause, settings.recordingPauseHotkey,
                capturing && offered(m_actions.toggleRecordingPause));
    registerRow(HotkeyAction::audioRecording, settings.audioRecordingHotkey,
                capturing && offered(m_actions.toggleAudioRecording));
    registerRow(HotkeyAction::audioRecordingPause, settings.audioRecordingPauseHotkey,
                capturing && offered(m_actions.toggleAudioRecordingPause));
    registerRow(HotkeyAction::presentation, settings.presentationHotkey,
                capturing && offered(m_actions.togglePresentation));
    std::optional<QString> exitHotkeyName;
    if (status(HotkeyAction::presentation) == HotkeyStatus::registered && settings.presentationHotkey)
        exitHotkeyName = hotkey_binding::displayName(*settings.presentationHotkey);
    registerRow(HotkeyAction::presentationAnnotate, settings.presentationAnnotateHotkey,
                capturing && offered(m_actions.togglePresentationAnnotate));
    registerRow(HotkeyAction::translateRegion, settings.translateRegionHotkey,
                capturing && offered(m_actions.translateRegion));
    registerRow(HotkeyAction::pasteQueue, settings.pasteQueueHotkey,
                m_target.pasteQueueEnabled() && offered(m_actions.togglePasteQueueCollecting));

    if (m_actions.presentationSettingsChanged) {
        std::optional<DoubleTapModifier> drawModifier;
        if (m_target.channel != BuildChannel::appStore && eventFlag(settings.presentationDrawModifier))
            drawModifier = settings.presentationDrawModifier;
        m_actions.presentationSettingsChanged(exitHotkeyName, drawModifier);
    }

    // The double taps: rebuilt every time, which drops a pending first press.
    m_doubleTap.reset();
    m_pinDoubleTap.reset();
    if (m_keyboard) {
        const QPointer self(this);
        m_doubleTap = DoubleTapMonitor::make(
            settings.doubleTapModifier, *m_keyboard,
            [self] {
                if (self) global_hotkeys_detail::run(self->m_actions.togglePanel);
            },
            m_target);
        if (offered(m_actions.pinFirstItem))
            m_pinDoubleTap = DoubleTapMonitor::make(
                settings.pinFirstItemDoubleTapModifier, *m_keyboard,
                [self] {
                    if (self) global_hotkeys_detail::run(self->m_actions.pinFirstItem);
                },
                m_target);
    }
    TulvoLog::plain(QStringLiteral("[Tulvo] double-tap ") + rawName(settings.doubleTapModifier) +
                    QStringLiteral(" monitor active: ") + TulvoLog::boolText(m_doubleTap != nullptr));
    TulvoLog::plain(QStringLiteral("[Tulvo] pin double-tap ") +
                    rawName(settings.pinFirstItemDoubleTapModifier) + QStringLiteral(" monitor active: ") +
                    TulvoLog::boolText(m_pinDoubleTap != nullptr));
    Q_EMIT statusChanged();
}

void GlobalHotkeys::pressed(std::uint32_t id)
{
    using global_hotkeys_detail::run;
    switch (HotkeyAction(id)) {
    case HotkeyAction::openPanel: run(m_actions.togglePanel); break;
    case HotkeyAction::pinFirstItem: run(m_actions.pinFirstItem); break;
    case HotkeyAction::screenshot: run(m_actions.captureRegion); break;
    case HotkeyAction::captureText: run(m_actions.captureText); break;
    case HotkeyAction::recording: run(m_actions.toggleRecording); break;
    case HotkeyAction::audioRecording: run(m_actions.toggleAudioRecording); break;
    case HotkeyAction::audioRecordingPause: run(m_actions.toggleAudioRecordingPause); break;
    case HotkeyAction::recordingPause: run(m_actions.toggleRecordingPause); break;
    case HotkeyAction::presentation: run(m_actions.togglePresentation); break;
    case HotkeyAction::presentationAnnotate: run(m_actions.togglePresentationAnnotate); break;
    case HotkeyAction::translateRegion: run(m_actions.translateRegion); break;
    case HotkeyAction::pasteQueue: run(m_actions.togglePasteQueueCollecting); break;
    }
}

} // namespace tulvo
