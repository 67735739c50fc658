#pragma once

// System-wide key combinations as a seam: the desktop hands the program every press of a
// combination it registered, whichever application has the keyboard. The Linux layer grabs the
// keys on the X root window; tests use a fake.
//
// Combinations keep the stored vocabulary: a key code of the ANSI layout and a modifier mask
// (Command 0x0100, Shift 0x0200, Option 0x0800, Control 0x1000; on Linux Command is Ctrl, Option is
// Alt and Control is Super).

#include <cstdint>
#include <functional>
#include <memory>

namespace tulvo {

enum class HotKeyGrabResult {
    // The combination now reaches the program.
    grabbed,
    // Another application holds the same combination.
    refused,
    // The combination cannot be grabbed here: no display, or a key the keyboard lacks.
    unavailable,
};

class GlobalHotKeyGrabbing {
public:
    virtual ~GlobalHotKeyGrabbing() = default;

    // Grabs the combination under `id`, replacing what that id held before. Nothing stays grabbed
    // for the id unless the answer is `grabbed`.
    virtual HotKeyGrabResult grab(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) = 0;
    // Releases what `id` holds; nothing when it holds nothing.
    virtual void release(std::uint32_t id) = 0;
    // Where presses go, on the main thread, with the id of the combination; one receiver at a time.
    virtual void setPressedHandler(std::function<void(std::uint32_t id)> handler) = 0;

protected:
    GlobalHotKeyGrabbing() = default;
    GlobalHotKeyGrabbing(const GlobalHotKeyGrabbing&) = default;
    GlobalHotKeyGrabbing& operator=(const GlobalHotKeyGrabbing&) = default;
};

class MainQueue;

// Makes the grabs: what the global shortcuts and the capture cards' Escape both open from the
// desktop's services (one implementation, whichever of them asks).
class HotKeyGrabbingMaking {
public:
    virtual ~HotKeyGrabbingMaking() = default;
    // Desktop-wide key grabs; presses come back through `mainQueue`.
    virtual std::unique_ptr<GlobalHotKeyGrabbing>
    makeHotKeyGrabbing(std::shared_ptr<MainQueue> mainQueue) = 0;
};

} // namespace tulvo
