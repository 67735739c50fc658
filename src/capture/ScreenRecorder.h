#pragma once

// The screen recorder as the capture coordinator drives it: the one recording session of the
// program, started, paused and stopped from the program's commands, its state and clock relayed to
// the tray, its finished files handed to the capture sink and, for a pinned GIF, to a pin. Declared
// here so that the capture coordinator needs nothing of the area that answers it (the recording
// session implements it).
//
// Coordinates: global ones are the desktop's logical pixels (root window space, y down). Main thread
// only: every call and every callback.

#include <QRectF>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

class ScreenRecorder {
public:
    enum class State { idle, countingDown, starting, recording, paused, stopping };

    // A region or window picked in the selection overlay's record mode and started from its armed
    // bar: where to record, the window when one was picked, and the options chosen on the bar.
    struct Pick {
        QRectF screenRect;
        std::optional<std::uint32_t> windowID;
        // An animated GIF rather than a movie.
        bool gif = false;
        // Pin the finished GIF over the recorded region.
        bool pinAfterGIF = false;

        bool operator==(const Pick&) const = default;
    };

    virtual ~ScreenRecorder() = default;

    // Set once by the capture coordinator. After every assignment of the state (also when it does
    // not change); the elapsed recorded seconds every half second while a recording is on screen; a
    // delivered file to be pinned over the recorded rectangle; every delivered file.
    std::function<void()> onStateChange;
    std::function<void(double seconds)> onTick;
    std::function<void(const QUrl& file, const QRectF& rect)> onPinCapture;
    std::function<void(const QUrl& file)> onDeliverFile;

    virtual State state() const = 0;
    // The one-button control, by state: idle opens the selection overlay in record mode; counting
    // down aborts the countdown; recording or paused stops and delivers; starting and stopping do
    // nothing.
    virtual void toggle() = 0;
    // Pauses a recording or resumes a paused one; nothing in any other state.
    virtual void togglePause() = 0;
    // Records the whole display under the pointer with the stored format and pin option; nothing
    // unless idle.
    virtual void beginFullScreen() = 0;
    // Arms a recording of what the overlay picked; nothing unless idle.
    virtual void startFromPicker(const Pick& pick) = 0;

    // Counting down, starting, recording or paused.
    static bool isActive(State state)
    {
        return state == State::countingDown || state == State::starting || state == State::recording ||
               state == State::paused;
    }

protected:
    ScreenRecorder() = default;
    ScreenRecorder(const ScreenRecorder&) = default;
    ScreenRecorder& operator=(const ScreenRecorder&) = default;
};

} // namespace tulvo
