#pragma once

// The paste key while a paste queue runs: presses of Ctrl+V in other applications are taken from
// them and handed to the queue, which writes its next entry and posts the key itself. Every other
// key, the program's own posted keys, and presses meant for the program's own windows pass.
//
// The decision (handle) is a short look at the press and two callbacks, made on the main thread
// while the keyboard waits; the paste work happens afterwards, through `onPasteKey` on the main
// queue. Used on the main thread.

#include "core/Lifetime.h"
#include "pastequeue/PasteQueue.h"
#include "platform/PasteKeyGrabbing.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class MainQueue;

class PasteQueueTap {
public:
    // `grabbing` (the application's one) must outlive the tap.
    PasteQueueTap(PasteKeyGrabbing& grabbing, std::shared_ptr<MainQueue> mainQueue);
    ~PasteQueueTap();
    PasteQueueTap(const PasteQueueTap&) = delete;
    PasteQueueTap& operator=(const PasteQueueTap&) = delete;

    // Receives each taken paste key, on the main queue after the press was swallowed.
    std::function<void(PasteQueue::Key)> onPasteKey;
    // True while the program's own windows have the keyboard: such presses always pass.
    std::function<bool()> keystrokeIsTulvos;
    // Whether the queue takes a paste key now; unset counts as yes.
    std::function<bool()> wantsPasteKey;
    // Catching the key ended by itself; on the main queue.
    std::function<void()> onLost;

    // Set the callbacks first. False when the key cannot be caught.
    bool start();
    void stop();

    // Runs `then` once the user's paste key is up again (at once when it is or the tap is stopped;
    // at the latest when it stops): the paste the queue posts for a swallowed press must not come
    // while the user still holds its V.
    void whenPasteKeyIsUp(std::function<void()> then);

    // Whether a key-down is the paste key: exactly Ctrl of Ctrl, Super and Alt held (Shift does not
    // matter), and the key types "v" without modifiers; on a layout whose key types a letter outside
    // ASCII, the key in the V position.
    static bool isPasteKey(std::uint64_t flags, const std::optional<QString>& characters,
                           std::uint16_t keyCode);

    // The decision for one press.
    PasteKeyVerdict handle(const PasteKeyPress& press);

private:
    PasteKeyGrabbing& m_grabbing;
    std::shared_ptr<MainQueue> m_mainQueue;
    bool m_running = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
