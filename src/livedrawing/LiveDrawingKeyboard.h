#pragma once

// The desktop-wide keyboard as a live drawing host sees it: while it watches, every modifier change
// (seen once, however often the watcher reports it) goes to the canvases' drafts (Shift constrains,
// Alt draws from the centre) and then to the host, and every key pressed in another application goes
// to the host. Keys typed into the host's own surfaces are left to the surfaces, which hand them to
// their key taker: the watcher sees those too.
//
// The watcher only observes; nothing is taken from other applications. Main thread only; nothing
// reaches the host once the keyboard is gone.

#include "core/Lifetime.h"
#include "hotkeys/GlobalKeyboardMonitor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class LiveDrawingSurface;

class LiveDrawingKeyboard {
public:
    class Host {
    public:
        virtual ~Host() = default;
        // The host's surfaces now.
        virtual std::vector<LiveDrawingSurface*> drawingSurfaces() = 0;
        // The modifiers (KeyFlags, with the device bits) after a change.
        virtual void drawModifiersChanged(std::uint64_t flags, double timestamp) = 0;
        // A key pressed while none of the host's surfaces holds the keyboard.
        virtual void desktopKeyDown(std::uint16_t keyCode, std::uint64_t flags) = 0;

    protected:
        Host() = default;
        Host(const Host&) = default;
        Host& operator=(const Host&) = default;
    };

    // The flags without the device bits (left or right key, Caps Lock's light and the like).
    static constexpr std::uint64_t kDeviceIndependentMask = 0xFFFF0000;

    static constexpr std::uint64_t deviceIndependent(std::uint64_t flags)
    {
        return flags & kDeviceIndependentMask;
    }
    // Whether the draw modifier counts as held with `flags` (LiveDrawKey's rule); never without one.
    static bool drawKeyCountsAsHeld(std::optional<std::uint64_t> drawModifier, std::uint64_t flags,
                                    bool drawingWithIt);

    LiveDrawingKeyboard(GlobalKeyboardMonitor& keyboard, Host& host);
    ~LiveDrawingKeyboard();
    LiveDrawingKeyboard(const LiveDrawingKeyboard&) = delete;
    LiveDrawingKeyboard& operator=(const LiveDrawingKeyboard&) = delete;

    // Installs the watcher's handlers; nothing while they are installed.
    void start();
    // Removes them.
    void stop();
    bool isStarted() const { return m_flagsToken || m_keyToken; }

private:
    void flagsChanged(std::uint64_t flags, double timestamp);
    void keyDown(std::uint16_t keyCode, std::uint64_t flags);

    GlobalKeyboardMonitor& m_keyboard;
    Host& m_host;
    std::optional<GlobalKeyboardMonitor::Token> m_flagsToken;
    std::optional<GlobalKeyboardMonitor::Token> m_keyToken;
    double m_lastFlagsTimestamp = -1;
    // Last: ends first, so no handler reaches the host while the members go.
    Lifetime m_lifetime;
};

} // namespace tulvo
