#pragma once

// The selection overlay's mode commands: the single keys that switch what the capture becomes while
// the region is still being chosen ("overlay.mode.shot" on S, "overlay.mode.text" on E). The hint
// panel draws a chip for each registered one, in the order of CaptureModeShortcuts::all().
//
// They are registered once, while screen capture runs, not once per overlay: a session opens one
// overlay per display, and one id means one command. A command acts on the overlay in front: the
// one that last took a key, else the one opened last. It is enabled while that overlay is still
// choosing a region.
//
// Only the modes this program has are registered: text capture only where text can be recognized;
// recording, scrolling capture, translation, audio recording and presentation are not built.
//
// Main thread.

#include "core/FrontOrder.h"
#include "core/Subscription.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace tulvo {

class CommandRegistry;
class ScreenshotOverlayState;
struct OverlayKey;

class OverlayCommands {
public:
    // `recognizesText`: text capture is there.
    OverlayCommands(CommandRegistry& registry, bool recognizesText);
    ~OverlayCommands();
    OverlayCommands(const OverlayCommands&) = delete;
    OverlayCommands& operator=(const OverlayCommands&) = delete;

    const CommandRegistry& registry() const { return m_registry; }

    // The portable text of a mode key as the commands name it ("S"): the letter the key's position
    // carries on a US keyboard, or the key the layout names where the platform tells no position;
    // empty with Shift, Ctrl, Alt or Super held, or for a key that is no mode key.
    static QString modeKeyText(const OverlayKey& key);

    // `overlay` is open (and in front) until the subscription ends.
    [[nodiscard]] Subscription enter(ScreenshotOverlayState& overlay);
    // Runs the mode command of `key` on `overlay`, that overlay in front; false when no enabled
    // command has the key.
    bool triggerKey(ScreenshotOverlayState& overlay, const OverlayKey& key);

    // The overlay in front; null when none is open.
    ScreenshotOverlayState* front() const { return m_overlays.front(); }

private:
    FrontOrder<ScreenshotOverlayState*> m_overlays;
    CommandRegistry& m_registry;
    Subscription m_registration;
};

} // namespace tulvo
