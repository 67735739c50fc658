#pragma once

// The selection overlay's commands: the single keys that switch what the capture becomes while the
// region is still being chosen ("overlay.mode.shot" on S, "overlay.mode.text" on E), and the overlay's
// other single keys (OverlayKeyAction: "overlay.take" on Return, "overlay.cancel" on Esc, ...). The
// hint panel draws a chip for each registered mode, in the order of CaptureModeShortcuts::all(), and
// a hint row for a key only while its command is registered.
//
// They are registered once, while screen capture runs, not once per overlay: a session opens one
// overlay per display, and one id means one command. A command acts on the overlay in front: the
// one that last took a key, else the one opened last. It is enabled while that overlay is still
// choosing a region; the other keys' commands while the overlay in front can do what they do now.
//
// Only the modes this program has are registered: text capture only where text can be recognized,
// scrolling capture, screen recording and translation only where the build has them. Audio
// recording (A) and presentation (P) are no modes of the overlay: their keys close it, as Esc
// does, and start the feature by its own command ("audioRecording.toggle", "presentation.toggle");
// they are live, and their chips shown, while that feature runs.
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
struct Command;
struct CaptureModeShortcut;
struct OverlayKey;

namespace OverlayCommandIds {
inline constexpr auto take = u"overlay.take";
inline constexpr auto cancel = u"overlay.cancel";
inline constexpr auto takeLastRegion = u"overlay.takeLastRegion";
inline constexpr auto lastRegion = u"overlay.lastRegion";
inline constexpr auto wholeScreen = u"overlay.wholeScreen";
inline constexpr auto copy = u"overlay.copy";
inline constexpr auto copyRGB = u"overlay.copyRGB";
inline constexpr auto copyHSL = u"overlay.copyHSL";
inline constexpr auto loupeZoomIn = u"overlay.loupeZoomIn";
inline constexpr auto loupeZoomOut = u"overlay.loupeZoomOut";
inline constexpr auto largerElement = u"overlay.largerElement";
inline constexpr auto smallerElement = u"overlay.smallerElement";
inline constexpr auto toggleHints = u"overlay.toggleHints";
// The commands the A and P keys hand over to once the overlay has closed.
inline constexpr auto startsAudioRecording = u"audioRecording.toggle";
inline constexpr auto startsPresentation = u"presentation.toggle";
} // namespace OverlayCommandIds

class OverlayCommands {
public:
    // `recognizesText`: text capture is there; `scrollCaptures`: scrolling capture is there;
    // `screenRecords`: screen recording is there; `translates`: regions can be translated.
    OverlayCommands(CommandRegistry& registry, bool recognizesText, bool scrollCaptures,
                    bool screenRecords = false, bool translates = false);
    ~OverlayCommands();
    OverlayCommands(const OverlayCommands&) = delete;
    OverlayCommands& operator=(const OverlayCommands&) = delete;

    const CommandRegistry& registry() const { return m_registry; }
    // What the capture can become besides a screenshot, as given.
    bool scrollCaptures() const { return m_scrollCaptures; }
    bool screenRecords() const { return m_screenRecords; }

    // The portable text of a mode key as the commands name it ("S"): the letter the key's position
    // carries on a US keyboard, or the key the layout names where the platform tells no position;
    // empty with Shift, Ctrl, Alt or Super held, or for a key that is no mode key.
    static QString modeKeyText(const OverlayKey& key);

    // The portable text of a key as the overlay's commands name it: a mode key's letter
    // (modeKeyText), or "Return", "Esc", "Tab", "Ctrl+/", and for the keys read by position "D",
    // "F", "C", "Shift+C", "Alt+C", "=", "-", "[", "]"; empty for any other key. Keys read by
    // position ignore the modifiers, but for C, where Alt and Shift pick the colour's form; Return,
    // Esc and Tab are themselves with any modifier.
    static QString keyText(const OverlayKey& key);

    // `overlay` is open (and in front) until the subscription ends.
    [[nodiscard]] Subscription enter(ScreenshotOverlayState& overlay);
    // Runs the command of `key` on `overlay`, that overlay in front; false when no enabled command
    // has the key.
    bool triggerKey(ScreenshotOverlayState& overlay, const OverlayKey& key);

    // The overlay in front; null when none is open.
    ScreenshotOverlayState* front() const { return m_overlays.front(); }

private:
    Command leavingCommand(const CaptureModeShortcut& row);

    FrontOrder<ScreenshotOverlayState*> m_overlays;
    CommandRegistry& m_registry;
    bool m_scrollCaptures = false;
    bool m_screenRecords = false;
    Subscription m_registration;
};

} // namespace tulvo
