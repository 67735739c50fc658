#include "platform/x11/X11KeyMonitor.h"

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/PasswordFieldWatching.h"
#include "platform/x11/KeyCodeTable.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11InputWatcher.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <map>
#include <optional>

namespace tulvo {

namespace x11_key_monitor_detail {

// Buttons 4 to 7 are the scroll wheels.
constexpr std::uint32_t kFirstScrollButton = 4;
constexpr std::uint32_t kLastScrollButton = 7;
// At most this much text is reported for one key.
constexpr int kMaxKeyText = 8;

} // namespace x11_key_monitor_detail

struct X11KeyMonitor::Session {
    using RawInput = X11InputWatcher::RawInput;

    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    OwnKeyEvents* ownEvents = nullptr;
    OwnKeyEvents::SubscriberID subscriber = 0;
    std::uint32_t reports = 0;
    // The modifier keys down now with their flags, when modifier changes are reported. Event thread.
    std::map<std::uint32_t, std::uint64_t> heldModifiers;
    // Shared with the deliveries under way, so a callback that stops the monitor outlives its call.
    std::shared_ptr<const std::function<void(const ObservedEvent&)>> onEvent;
    Subscription input;
    // Ends first: nothing is delivered once the session starts to go.
    Lifetime lifetime;

    ~Session()
    {
        lifetime.end();
        input.cancel();
        if (subscriber != 0) ownEvents->unsubscribe(subscriber);
    }

    void deliver(ObservedEvent event) const
    {
        mainQueue->async(lifetime, [onEvent = onEvent, event = std::move(event)] {
            if (*onEvent) (*onEvent)(event);
        });
    }

    static std::uint64_t flagsOf(const X11InputWatcher::Keyboard& keyboard)
    {
        return key_code_table::flagsForXModifierMask(keyboard.modifierMask());
    }

    // A press or release of Shift, Ctrl, Alt or Super, reported with the modifiers held after it.
    // Other modifier keys (Caps Lock, the level shifts) and a held key's repeats report nothing.
    void modifierChanged(std::uint32_t key, std::uint32_t keysym, bool isPress)
    {
        std::uint64_t flag = 0;
        switch (keysym) {
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R: flag = KeyFlags::shift; break;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R: flag = KeyFlags::command; break;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R: flag = KeyFlags::option; break;
        case XKB_KEY_Super_L:
        case XKB_KEY_Super_R: flag = KeyFlags::control; break;
        default: return;
        }
        if (isPress && !heldModifiers.emplace(key, flag).second) return;
        if (!isPress && heldModifiers.erase(key) == 0) return;
        ObservedEvent event;
        event.type = ObservedEvent::Type::flagsChanged;
        for (const auto& [heldKey, heldFlag] : heldModifiers)
            event.flags |= heldFlag;
        deliver(std::move(event));
    }

    void handleKey(std::uint32_t key, bool isPress, const X11InputWatcher::Keyboard& keyboard)
    {
        using namespace x11_key_monitor_detail;
        const bool reportsModifiers = (reports & modifierChanges) != 0;
        const auto own = ownEvents->take(subscriber, std::uint8_t(key), isPress, clock->uptime());
        if (own && !own->reported) return;
        if (!isPress && !reportsModifiers) return;

        const std::uint32_t keysym = keyboard.baseKeysym(key);
        if (key_code_table::isModifierKeysym(keysym)) {
            if (reportsModifiers) modifierChanged(key, keysym, isPress);
            return;
        }
        if (!isPress || !(reports & keyDowns)) return;

        ObservedEvent event;
        event.type = ObservedEvent::Type::keyDown;
        event.keyCode = key_code_table::keyCodeForKeysym(keysym).value_or(X11KeyMonitor::kUnknownKeyCode);
        event.flags = flagsOf(keyboard);
        event.text = keyboard.text(key, kMaxKeyText);
        event.userData = own ? own->tag : 0;
        deliver(std::move(event));
    }

    // The event thread.
    void handle(const RawInput& input, const X11InputWatcher::Keyboard& keyboard)
    {
        using namespace x11_key_monitor_detail;
        switch (input.type) {
        case RawInput::Type::keyPress:
        case RawInput::Type::keyRelease:
            handleKey(input.detail, input.type == RawInput::Type::keyPress, keyboard);
            break;
        case RawInput::Type::buttonPress: {
            if (input.detail >= kFirstScrollButton && input.detail <= kLastScrollButton) break;
            ObservedEvent click;
            click.type = ObservedEvent::Type::mouseDown;
            click.flags = flagsOf(keyboard);
            deliver(std::move(click));
            break;
        }
        default: break;
        }
    }
};

X11KeyMonitor::X11KeyMonitor(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<X11InputWatcher> watcher,
                             std::shared_ptr<const Clock> clock, OwnKeyEvents& ownEvents,
                             std::uint32_t reports,
                             std::shared_ptr<const PasswordFieldWatching> passwordFields)
    : m_mainQueue(std::move(mainQueue)), m_watcher(std::move(watcher)), m_clock(std::move(clock)),
      m_ownEvents(&ownEvents), m_reports(reports), m_passwordFields(std::move(passwordFields))
{
}

bool X11KeyMonitor::isSecureEventInputEnabled()
{
    return m_passwordFields && m_passwordFields->passwordFieldFocused();
}

X11KeyMonitor::~X11KeyMonitor()
{
    stop();
}

bool X11KeyMonitor::start(std::function<void(const ObservedEvent&)> onEvent)
{
    stop();
    if (!m_mainQueue || !m_watcher) return false;
    auto session = std::make_unique<Session>();
    session->mainQueue = m_mainQueue;
    session->clock = m_clock;
    session->ownEvents = m_ownEvents;
    session->reports = m_reports;
    session->onEvent = std::make_shared<const std::function<void(const ObservedEvent&)>>(std::move(onEvent));

    std::uint32_t interests = 0;
    if (m_reports & (keyDowns | modifierChanges)) {
        interests |= X11InputWatcher::keys;
        // Notes of own posts are kept from here on, before the first raw event can arrive.
        session->subscriber = m_ownEvents->subscribe();
    }
    if (m_reports & clicks) interests |= X11InputWatcher::buttons;
    Session* raw = session.get();
    auto input = m_watcher->subscribe(
        interests, [raw](const X11InputWatcher::RawInput& event, const X11InputWatcher::Keyboard& keyboard) {
            raw->handle(event, keyboard);
        });
    if (!input) return false;
    session->input = std::move(*input);
    m_session = std::move(session);
    return true;
}

void X11KeyMonitor::stop()
{
    m_session.reset();
}

} // namespace tulvo
