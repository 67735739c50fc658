#pragma once

// The single letter keys that switch what a capture becomes while the user is still choosing a
// region, and the table the hint panel draws as its row of mode chips.
//
// Keys are key positions, not letters: the X11 key codes of the keys that carry S, R, L, T, E, A
// and P on a US keyboard, so the same keys work whichever layout is active. Each target is the
// overlay command "overlay.mode.<name>" (OverlayCommands); only the registered ones are offered
// (`offered`); the table of every target (`all`) keeps the full order the chips are drawn in.

#include "capture/ScreenshotOverlay.h"

#include <QString>
#include <Qt>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tulvo {

class CommandRegistry;

// What a mode key switches to: a mode of the open overlay, or (leaving the overlay) audio-only
// recording or presentation mode.
enum class CaptureModeTarget { annotate, record, scrollCapture, translate, captureText, audio, presentation };

// The target of an overlay mode.
CaptureModeTarget captureModeTarget(ScreenshotOverlay::Mode mode);
// The overlay mode a target switches to; nothing for targets that leave the overlay.
std::optional<ScreenshotOverlay::Mode> overlayMode(CaptureModeTarget target);
// Targets that need no region: the overlay closes and the feature starts.
bool startsImmediately(CaptureModeTarget target);

struct CaptureModeShortcut {
    CaptureModeTarget target = CaptureModeTarget::annotate;
    // The letter the key carries on a US keyboard, lower case.
    QChar key;
    // The X11 key code of the key's position.
    std::uint32_t keyCode = 0;
    // The localization key of the mode's name.
    QString titleKey;
    // The symbol shown on its chip.
    QString symbol;

    QString id() const { return QString(key); }
    // The command that switches to the target: "overlay.mode.shot" for "capture.mode.shot".
    QString commandId() const;
    // The letter as shown on the key cap of the chip.
    QString keyLabel() const { return QString(key).toUpper(); }
    bool startsImmediately() const { return tulvo::startsImmediately(target); }

    bool operator==(const CaptureModeShortcut&) const = default;
};

// X11 key codes (evdev) of the key positions the mode keys use.
namespace CaptureModeKeyCodes {
inline constexpr std::uint32_t s = 39;
inline constexpr std::uint32_t r = 27;
inline constexpr std::uint32_t l = 46;
inline constexpr std::uint32_t t = 28;
inline constexpr std::uint32_t e = 26;
inline constexpr std::uint32_t a = 38;
inline constexpr std::uint32_t p = 33;
} // namespace CaptureModeKeyCodes

class CaptureModeShortcuts {
public:
    // Every target's row, in chip order: S shot, R record, L scroll, T translate, E text, then the
    // ones that start at once, A audio and P present.
    static const CaptureModeShortcuts& all();
    // The rows of `all` whose command is registered, with the command's label and symbol; none
    // without a registry.
    static CaptureModeShortcuts offered(const CommandRegistry* commands);

    std::span<const CaptureModeShortcut> rows() const { return m_rows; }

    // The row of the key with this X11 key code; modifiers are the caller's business.
    std::optional<CaptureModeShortcut> shortcut(std::uint32_t keyCode) const;
    std::optional<CaptureModeShortcut> shortcut(CaptureModeTarget target) const;
    // The index of the first row that starts at once (the chips put a wider gap and a separator
    // before it); nothing when no row does.
    std::optional<std::size_t> immediateGroupStart() const;

private:
    explicit CaptureModeShortcuts(std::vector<CaptureModeShortcut> rows) : m_rows(std::move(rows)) {}

    std::vector<CaptureModeShortcut> m_rows;
};

// Whether a key pressed with `modifiers` may be a mode key: none of Shift, Ctrl, Alt and Super is
// held. The keypad and group-switch flags do not count.
bool takesModeKey(Qt::KeyboardModifiers modifiers);

} // namespace tulvo
