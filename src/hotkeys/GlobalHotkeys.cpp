#include "hotkeys/GlobalHotkeys.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "diagnostics/TulvoLog.h"
#include "hotkeys/HotkeyBinding.h"
#include "system/CaptureSharingSettings.h"
#include "system/SiblingApp.h"

#include <QPointer>

#include <algorithm>

namespace tulvo {

namespace global_hotkeys_detail {

struct Row {
    HotkeyAction action;
    // The global command a press triggers.
    const char16_t* command;
    // The setting that holds the key combination.
    std::optional<GlobalHotkeyBinding> HotkeySettings::*binding;
    // A capture shortcut: grabbed only while the program keeps screen capture to itself.
    bool capture;
    // The start of the registration line; none for a shortcut without one.
    const char* prefix;
    // The line of a shortcut left unregistered; none for the shortcuts without one.
    const char* offLine;
};

// In the order of registration.
constexpr std::array<Row, 13> kRows{{
    {HotkeyAction::openPanel, u"panel.toggle", &HotkeySettings::openPanel, false, "[Tulvo] hotkey ",
     "[Tulvo] open panel hotkey disabled"},
    {HotkeyAction::pinFirstItem, u"pinning.pinFirstItem", &HotkeySettings::pinFirstItem, false,
     "[Tulvo] pin hotkey ", "[Tulvo] pin hotkey disabled"},
    {HotkeyAction::screenshot, u"capture.region", &HotkeySettings::screenshot, true,
     "[Tulvo] screenshot hotkey ", "[Tulvo] screenshot hotkey disabled"},
    {HotkeyAction::captureText, u"capture.text", &HotkeySettings::captureText, true,
     "[Tulvo] capture-text hotkey ", "[Tulvo] capture-text hotkey disabled"},
    {HotkeyAction::recording, u"recording.toggle", &HotkeySettings::recording, true,
     "[Tulvo] recording hotkey ", "[Tulvo] recording hotkey disabled"},
    {HotkeyAction::recordingPause, u"recording.togglePause", &HotkeySettings::recordingPause, true,
     "[Tulvo] recording pause hotkey ", nullptr},
    {HotkeyAction::audioRecording, u"audioRecording.toggle", &HotkeySettings::audioRecording, true,
     "[Tulvo] audio recording hotkey ", nullptr},
    {HotkeyAction::audioRecordingPause, u"audioRecording.togglePause", &HotkeySettings::audioRecordingPause,
     true, "[Tulvo] audio pause hotkey ", nullptr},
    {HotkeyAction::presentation, u"presentation.toggle", &HotkeySettings::presentation, true,
     "[Tulvo] presentation hotkey ", nullptr},
    {HotkeyAction::presentationAnnotate, u"presentation.toggleAnnotate",
     &HotkeySettings::presentationAnnotate, true, nullptr, nullptr},
    {HotkeyAction::translateRegion, u"translation.region", &HotkeySettings::translateRegion, true,
     "[Tulvo] translate-region hotkey ", nullptr},
    {HotkeyAction::pasteQueue, u"pasteQueue.toggle", &HotkeySettings::pasteQueue, false,
     "[Tulvo] paste-queue hotkey ", nullptr},
    {HotkeyAction::delayedScreenshot, u"capture.regionAfterDelay", &HotkeySettings::delayedScreenshot, true,
     "[Tulvo] delayed-screenshot hotkey ", nullptr},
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
    case HotkeyStatus::taken:
        return QStringLiteral("false (taken: another shortcut of the program holds it)");
    case HotkeyStatus::off: break;
    }
    return QStringLiteral("false");
}

} // namespace global_hotkeys_detail

GlobalHotkeys::GlobalHotkeys(GlobalHotKeyGrabbing& grabbing, GlobalKeyboardMonitor* keyboard,
                             CommandRegistry& commands, BuildTarget target, QObject* parent)
    : GlobalHotkeys(grabbing, keyboard, commands, nullptr, target, parent)
{
}

GlobalHotkeys::GlobalHotkeys(GlobalHotKeyGrabbing& grabbing, GlobalKeyboardMonitor* keyboard,
                             CommandRegistry& commands, std::shared_ptr<MainQueue> retryQueue,
                             BuildTarget target, QObject* parent)
    : QObject(parent), m_grabbing(grabbing), m_keyboard(keyboard), m_commands(commands), m_target(target),
      m_retryQueue(std::move(retryQueue))
{
    m_statuses.fill(HotkeyStatus::off);
    m_grabbing.setPressedHandler([self = QPointer(this)](std::uint32_t id) {
        if (self) self->pressed(id);
    });
    m_observation = m_commands.observe([self = QPointer(this)] {
        if (self) self->commandsChanged();
    });
}

GlobalHotkeys::~GlobalHotkeys()
{
    m_lifetime.end();
    m_observation = {};
    m_grabbing.setPressedHandler({});
    for (const auto& row : global_hotkeys_detail::kRows)
        m_grabbing.release(std::uint32_t(row.action));
}

HotkeyStatus GlobalHotkeys::status(HotkeyAction action) const
{
    return m_statuses[index(action)];
}

std::optional<HotkeyAction> GlobalHotkeys::holder(HotkeyAction action) const
{
    return m_holders[index(action)];
}

QStringView GlobalHotkeys::commandID(HotkeyAction action)
{
    return global_hotkeys_detail::rowOf(action).command;
}

std::vector<QStringView> GlobalHotkeys::commandIDs()
{
    std::vector<QStringView> ids;
    for (const auto& row : global_hotkeys_detail::kRows)
        ids.emplace_back(row.command);
    return ids;
}

bool GlobalHotkeys::offered(HotkeyAction action) const
{
    const Command* command = m_commands.find(commandID(action));
    return command && command->scope == CommandScope::global;
}

void GlobalHotkeys::releaseRow(HotkeyAction action)
{
    m_grabbing.release(std::uint32_t(action));
    m_statuses[index(action)] = HotkeyStatus::off;
    m_holders[index(action)].reset();
}

void GlobalHotkeys::registerRow(HotkeyAction action, const HotkeySettings& settings, bool retry)
{
    using namespace global_hotkeys_detail;
    const auto id = std::uint32_t(action);
    m_statuses[index(action)] = HotkeyStatus::off;
    m_holders[index(action)].reset();
    const Row& row = rowOf(action);
    // A shortcut whose command nothing answers is not grabbed: it would take the keys from every
    // other application for nothing.
    m_offered[index(action)] = offered(action);
    bool condition = m_offered[index(action)];
    if (row.capture) condition = condition && !SiblingApp::shouldYieldCapture(m_captureSharing, m_target);
    if (action == HotkeyAction::pasteQueue) condition = condition && m_target.pasteQueueEnabled();
    const std::optional<GlobalHotkeyBinding>& binding = settings.*row.binding;
    if (condition && binding && hotkey_binding::isValid(*binding)) {
        // Grabbed twice by this program, the keys would reach one of the two only (and releasing
        // either would let go of both): the shortcut that holds them keeps them.
        for (const Row& other : kRows) {
            const std::optional<GlobalHotkeyBinding>& held = settings.*other.binding;
            if (other.action != action && status(other.action) == HotkeyStatus::registered && held &&
                hotkey_binding::sameKeys(*held, *binding)) {
                m_holders[index(action)] = other.action;
                break;
            }
        }
        HotkeyStatus status = HotkeyStatus::taken;
        if (!m_holders[index(action)]) {
            switch (m_grabbing.grab(id, binding->keyCode, binding->carbonModifiers)) {
            case HotKeyGrabResult::grabbed: status = HotkeyStatus::registered; break;
            case HotKeyGrabResult::refused: status = HotkeyStatus::refused; break;
            case HotKeyGrabResult::unavailable: status = HotkeyStatus::unavailable; break;
            }
        }
        m_statuses[index(action)] = status;
        // A key still held elsewhere is not logged again at every try.
        if (row.prefix && !(retry && status == HotkeyStatus::refused))
            TulvoLog::plain(QLatin1String(row.prefix) + hotkey_binding::displayName(*binding) +
                            QStringLiteral(" registered: ") + outcomeText(status));
    } else if (row.offLine && !retry) {
        TulvoLog::plain(QLatin1String(row.offLine));
    }
}

void GlobalHotkeys::registerFromSettings(const HotkeySettings& settings)
{
    m_settings = settings;
    if (m_suspended) return;
    // All are let go before any is grabbed: keys that move from one shortcut to another stay grabbed
    // for the new one (the desktop knows one grab of the program per combination).
    for (const auto& row : global_hotkeys_detail::kRows)
        releaseRow(row.action);
    for (const auto& row : global_hotkeys_detail::kRows)
        registerRow(row.action, settings);
    m_presentationExitName.reset();
    if (status(HotkeyAction::presentation) == HotkeyStatus::registered && settings.presentation)
        m_presentationExitName = hotkey_binding::displayName(*settings.presentation);
    m_presentationDraw.reset();
    if (m_target.channel != BuildChannel::appStore && eventFlag(settings.presentationDrawModifier))
        m_presentationDraw = settings.presentationDrawModifier;
    rebuildDoubleTaps(settings);
    scheduleRetry();
    Q_EMIT statusChanged();
}

void GlobalHotkeys::suspend()
{
    if (m_suspended) return;
    m_suspended = true;
    for (const auto& row : global_hotkeys_detail::kRows)
        m_grabbing.release(std::uint32_t(row.action));
}

void GlobalHotkeys::resume()
{
    if (!m_suspended) return;
    m_suspended = false;
    if (!m_settings) return;
    const HotkeySettings last = *m_settings;
    registerFromSettings(last);
}

void GlobalHotkeys::scheduleRetry()
{
    if (!m_retryQueue || m_retryPending) return;
    if (std::ranges::none_of(m_statuses, [](HotkeyStatus status) { return status == HotkeyStatus::refused; }))
        return;
    m_retryPending = true;
    m_retryQueue->after(kRefusedRetrySeconds, m_lifetime, [this] {
        m_retryPending = false;
        retryRefused();
    });
}

void GlobalHotkeys::retryRefused()
{
    if (m_suspended || !m_settings) return;
    bool changed = false;
    for (const auto& row : global_hotkeys_detail::kRows) {
        if (status(row.action) != HotkeyStatus::refused) continue;
        registerRow(row.action, *m_settings, true);
        changed = changed || status(row.action) != HotkeyStatus::refused;
    }
    scheduleRetry();
    if (changed) Q_EMIT statusChanged();
}

void GlobalHotkeys::setCaptureSharing(const CaptureSharingSettings& sharing)
{
    if (sharing == m_captureSharing) return;
    m_captureSharing = sharing;
    if (!m_settings) return;
    const HotkeySettings last = *m_settings;
    registerFromSettings(last);
}

void GlobalHotkeys::rebuildDoubleTaps(const HotkeySettings& settings)
{
    // Rebuilt every time, which drops a pending first press.
    m_doubleTap.reset();
    m_pinDoubleTap.reset();
    if (m_keyboard) {
        const QPointer self(this);
        const auto triggers = [self](HotkeyAction action) {
            return [self, action] {
                if (self) self->m_commands.trigger(commandID(action));
            };
        };
        if (offered(HotkeyAction::openPanel))
            m_doubleTap = DoubleTapMonitor::make(settings.doubleTapModifier, *m_keyboard,
                                                 triggers(HotkeyAction::openPanel), m_target);
        if (offered(HotkeyAction::pinFirstItem))
            m_pinDoubleTap = DoubleTapMonitor::make(settings.pinFirstItemDoubleTapModifier, *m_keyboard,
                                                    triggers(HotkeyAction::pinFirstItem), m_target);
    }
    TulvoLog::plain(QStringLiteral("[Tulvo] double-tap ") + rawName(settings.doubleTapModifier) +
                    QStringLiteral(" monitor active: ") + TulvoLog::boolText(m_doubleTap != nullptr));
    TulvoLog::plain(QStringLiteral("[Tulvo] pin double-tap ") +
                    rawName(settings.pinFirstItemDoubleTapModifier) + QStringLiteral(" monitor active: ") +
                    TulvoLog::boolText(m_pinDoubleTap != nullptr));
}

void GlobalHotkeys::commandsChanged()
{
    // Before the first registration there is nothing to follow; a suspension registers everything
    // again when it ends.
    if (!m_settings || m_suspended) return;
    std::vector<HotkeyAction> rows;
    bool doubleTapsChanged = false;
    for (const auto& row : global_hotkeys_detail::kRows) {
        if (offered(row.action) == m_offered[index(row.action)]) continue;
        rows.push_back(row.action);
        doubleTapsChanged = doubleTapsChanged || row.action == HotkeyAction::openPanel ||
                            row.action == HotkeyAction::pinFirstItem;
    }
    const bool changed = !rows.empty();
    for (HotkeyAction action : rows)
        releaseRow(action);
    // A shortcut that was taken may find its keys free now.
    for (const auto& row : global_hotkeys_detail::kRows)
        if (changed && status(row.action) == HotkeyStatus::taken &&
            std::ranges::find(rows, row.action) == rows.end())
            rows.push_back(row.action);
    for (HotkeyAction action : rows)
        registerRow(action, *m_settings);
    if (doubleTapsChanged) rebuildDoubleTaps(*m_settings);
    scheduleRetry();
    if (changed) Q_EMIT statusChanged();
}

void GlobalHotkeys::pressed(std::uint32_t id)
{
    if (id < 1 || id > global_hotkeys_detail::kRows.size()) return;
    m_commands.trigger(commandID(HotkeyAction(id)));
}

} // namespace tulvo
