#include "platform/x11/X11KeyMonitor.h"

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/x11/KeyCodeTable.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/XcbSupport.h"

#include <xcb/xinput.h>
// xkb.h names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <map>

namespace tulvo {

namespace x11_key_monitor_detail {

// Buttons 4 to 7 are the scroll wheels.
constexpr uint32_t kFirstScrollButton = 4;
constexpr uint32_t kLastScrollButton = 7;
// At most this much text is reported for one key.
constexpr int kMaxKeyText = 8;
// The core modifiers Shift, Lock, Control and Mod1 to Mod5, the modifiers XKB state events carry.
constexpr xkb_mod_mask_t kCoreModifiers = 0xff;

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

// The XKB event header: the event type of every XKB event is in its second byte.
struct XkbAnyEvent {
    uint8_t response_type;
    uint8_t xkbType;
    uint16_t sequence;
    xcb_timestamp_t time;
    uint8_t deviceID;
};

} // namespace x11_key_monitor_detail

struct X11KeyMonitor::Session {
    xcb_support::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    uint8_t xinputOpcode = 0;
    uint8_t xkbFirstEvent = 0;
    int32_t keyboard = -1;
    std::unique_ptr<xkb_context, x11_key_monitor_detail::ContextDeleter> context;
    std::unique_ptr<xkb_keymap, x11_key_monitor_detail::KeymapDeleter> keymap;
    std::unique_ptr<xkb_state, x11_key_monitor_detail::StateDeleter> state;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    OwnKeyEvents* ownEvents = nullptr;
    OwnKeyEvents::SubscriberID subscriber = 0;
    bool reportsModifiers = false;
    // The modifier keys down now with their flags, when modifier changes are reported.
    std::map<xkb_keycode_t, std::uint64_t> heldModifiers;
    // Shared with the deliveries under way, so a callback that stops the monitor outlives its call.
    std::shared_ptr<const std::function<void(const ObservedEvent&)>> onEvent;
    xcb_support::EventReader reader;
    // Ends first: nothing is delivered once the session starts to go.
    Lifetime lifetime;

    xcb_connection_t* conn() const { return connection.get(); }

    ~Session()
    {
        lifetime.end();
        reader.stop();
        if (subscriber != 0) ownEvents->unsubscribe(subscriber);
    }

    // Reads the keyboard's keymap. The modifier and group state is read from the server only the first
    // time: afterwards it is the one the events received so far describe. The server's state is that
    // of now, which may already hold keys whose raw events are still waiting to be read here.
    bool loadKeymap()
    {
        using namespace x11_key_monitor_detail;
        std::unique_ptr<xkb_keymap, KeymapDeleter> newKeymap(
            xkb_x11_keymap_new_from_device(context.get(), conn(), keyboard, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!newKeymap) return false;
        std::unique_ptr<xkb_state, StateDeleter> newState(
            state ? xkb_state_new(newKeymap.get())
                  : xkb_x11_state_new_from_device(newKeymap.get(), conn(), keyboard));
        if (!newState) return false;
        if (state) {
            // Keymaps read from the server start with the eight core modifiers, in their core order.
            const auto mods = [&](xkb_state_component component) {
                return xkb_state_serialize_mods(state.get(), component) & kCoreModifiers;
            };
            const auto layout = [&](xkb_state_component component) {
                return xkb_state_serialize_layout(state.get(), component);
            };
            xkb_state_update_mask(newState.get(), mods(XKB_STATE_MODS_DEPRESSED),
                                  mods(XKB_STATE_MODS_LATCHED), mods(XKB_STATE_MODS_LOCKED),
                                  layout(XKB_STATE_LAYOUT_DEPRESSED), layout(XKB_STATE_LAYOUT_LATCHED),
                                  layout(XKB_STATE_LAYOUT_LOCKED));
        }
        keymap = std::move(newKeymap);
        state = std::move(newState);
        return true;
    }

    bool selectXkbEvents() const
    {
        constexpr uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                    XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
        constexpr uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                      XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                      XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                      XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
        constexpr uint16_t stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                        XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                        XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
        xcb_xkb_select_events_details_t details{};
        details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.affectState = stateParts;
        details.stateDetails = stateParts;
        const xcb_support::Owned<xcb_generic_error_t> error(xcb_request_check(
            conn(), xcb_xkb_select_events_aux_checked(conn(), xcb_xkb_device_spec_t(keyboard), events, 0, 0,
                                                      mapParts, mapParts, &details)));
        return !error;
    }

    bool selectRawEvents() const
    {
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } mask{};
        mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        mask.head.mask_len = 1;
        mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
        const xcb_support::Owned<xcb_generic_error_t> error(
            xcb_request_check(conn(), xcb_input_xi_select_events_checked(conn(), root, 1, &mask.head)));
        return !error;
    }

    void deliver(ObservedEvent event) const
    {
        mainQueue->async(lifetime, [onEvent = onEvent, event = std::move(event)] {
            if (*onEvent) (*onEvent)(event);
        });
    }

    std::uint64_t currentFlags() const
    {
        std::uint16_t mask = 0;
        const auto isActive = [&](const char* name) {
            return xkb_state_mod_name_is_active(state.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
        };
        if (isActive(XKB_MOD_NAME_SHIFT)) mask |= key_code_table::xShiftMask;
        if (isActive(XKB_MOD_NAME_CTRL)) mask |= key_code_table::xControlMask;
        if (isActive(XKB_MOD_NAME_ALT)) mask |= key_code_table::xMod1Mask;
        if (isActive(XKB_MOD_NAME_LOGO)) mask |= key_code_table::xMod4Mask;
        return key_code_table::flagsForXModifierMask(mask);
    }

    // A press or release of Shift, Ctrl, Alt or Super, reported with the modifiers held after it.
    // Other modifier keys (Caps Lock, the level shifts) and a held key's repeats report nothing.
    void modifierChanged(xkb_keycode_t key, xkb_keysym_t keysym, bool isPress)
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

    void handleKey(xkb_keycode_t key, bool isPress)
    {
        using namespace x11_key_monitor_detail;
        const auto own = ownEvents->take(subscriber, uint8_t(key), isPress, clock->uptime());
        if (own && !own->reported) return;
        if (!isPress && !reportsModifiers) return;

        // The key's own symbol, without modifiers, in the layout in use.
        const xkb_layout_index_t layout = xkb_state_key_get_layout(state.get(), key);
        const xkb_keysym_t* syms = nullptr;
        const int count = layout == XKB_LAYOUT_INVALID
                              ? 0
                              : xkb_keymap_key_get_syms_by_level(keymap.get(), key, layout, 0, &syms);
        const xkb_keysym_t keysym = count > 0 ? syms[0] : XKB_KEY_NoSymbol;
        if (key_code_table::isModifierKeysym(keysym)) {
            if (reportsModifiers) modifierChanged(key, keysym, isPress);
            return;
        }
        if (!isPress) return;

        ObservedEvent event;
        event.type = ObservedEvent::Type::keyDown;
        event.keyCode = key_code_table::keyCodeForKeysym(keysym).value_or(X11KeyMonitor::kUnknownKeyCode);
        event.flags = currentFlags();
        char text[4 * kMaxKeyText + 1] = {};
        const int length = xkb_state_key_get_utf8(state.get(), key, text, sizeof(text));
        if (length > 0 && size_t(length) < sizeof(text)) event.text = QString::fromUtf8(text, length);
        if (event.text.size() > kMaxKeyText) event.text.truncate(kMaxKeyText);
        event.userData = own ? own->tag : 0;
        deliver(std::move(event));
    }

    void handleXkb(const xcb_generic_event_t* generic)
    {
        const auto* any = reinterpret_cast<const x11_key_monitor_detail::XkbAnyEvent*>(generic);
        if (any->deviceID != keyboard) return;
        switch (any->xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(generic);
            if (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES) loadKeymap();
            break;
        }
        case XCB_XKB_MAP_NOTIFY: loadKeymap(); break;
        case XCB_XKB_STATE_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(generic);
            xkb_state_update_mask(state.get(), notify->baseMods, notify->latchedMods, notify->lockedMods,
                                  xkb_layout_index_t(notify->baseGroup),
                                  xkb_layout_index_t(notify->latchedGroup),
                                  xkb_layout_index_t(notify->lockedGroup));
            break;
        }
        default: break;
        }
    }

    void handle(const xcb_generic_event_t* event)
    {
        using namespace x11_key_monitor_detail;
        if (event->response_type == xkbFirstEvent) {
            handleXkb(event);
            return;
        }
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != xinputOpcode) return;
        switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
            handleKey(raw->detail, generic->event_type == XCB_INPUT_RAW_KEY_PRESS);
            break;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS: {
            const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
            if (raw->detail >= kFirstScrollButton && raw->detail <= kLastScrollButton) break;
            ObservedEvent click;
            click.type = ObservedEvent::Type::mouseDown;
            click.flags = currentFlags();
            deliver(std::move(click));
            break;
        }
        default: break;
        }
    }
};

X11KeyMonitor::X11KeyMonitor(std::shared_ptr<MainQueue> mainQueue, QString display,
                             std::shared_ptr<const Clock> clock, OwnKeyEvents& ownEvents,
                             ModifierReports modifierReports)
    : m_mainQueue(std::move(mainQueue)), m_display(std::move(display)), m_clock(std::move(clock)),
      m_ownEvents(&ownEvents), m_modifierReports(modifierReports)
{
}

X11KeyMonitor::~X11KeyMonitor()
{
    stop();
}

bool X11KeyMonitor::start(std::function<void(const ObservedEvent&)> onEvent)
{
    using namespace x11_key_monitor_detail;
    stop();
    if (!m_mainQueue) return false;
    auto connected = xcb_support::connectToDisplay(m_display);
    if (!connected) return false;

    auto session = std::make_unique<Session>();
    session->connection = std::move(connected->connection);
    session->root = connected->root;
    session->mainQueue = m_mainQueue;
    session->clock = m_clock;
    session->ownEvents = m_ownEvents;
    session->reportsModifiers = m_modifierReports == ModifierReports::flagsChanged;
    xcb_connection_t* conn = session->conn();

    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(conn, &xcb_input_id);
    if (!xinput || !xinput->present) return false;
    const xcb_support::Owned<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(conn, xcb_input_xi_query_version(conn, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return false;
    session->xinputOpcode = xinput->major_opcode;

    if (!xkb_x11_setup_xkb_extension(conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                     &session->xkbFirstEvent, nullptr))
        return false;
    session->keyboard = xkb_x11_get_core_keyboard_device_id(conn);
    if (session->keyboard < 0) return false;
    session->context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!session->context || !session->selectXkbEvents() || !session->loadKeymap()) return false;

    // Notes of own posts are kept from here on, before the first raw event can arrive.
    session->subscriber = m_ownEvents->subscribe();
    if (!session->selectRawEvents()) return false;

    session->onEvent = std::make_shared<const std::function<void(const ObservedEvent&)>>(std::move(onEvent));
    Session* raw = session.get();
    if (!session->reader.start(session->conn(),
                               [raw](const xcb_generic_event_t* event) { raw->handle(event); }))
        return false;
    m_session = std::move(session);
    return true;
}

void X11KeyMonitor::stop()
{
    m_session.reset();
}

} // namespace tulvo
