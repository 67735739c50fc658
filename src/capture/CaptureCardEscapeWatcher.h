#pragma once

// Lets the Escape key give up a swipe on a capture card. The cards never take the keyboard, so the
// key is taken from the desktop while a swipe runs, and only then: a grab of Escape alone (never a
// watch on every key), released as soon as the swipe ends.

#include "core/Lifetime.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tulvo {

class GlobalHotKeyGrabbing;

class CaptureCardEscapeWatching {
public:
    virtual ~CaptureCardEscapeWatching() = default;

    // Calls `onCancel` on the main thread for each press of Escape until stop(); does nothing while
    // it already watches.
    virtual void start(std::function<void()> onCancel) = 0;
    // Stops watching; a press already on its way is dropped.
    virtual void stop() = 0;
    virtual bool isWatching() const = 0;

protected:
    CaptureCardEscapeWatching() = default;
    CaptureCardEscapeWatching(const CaptureCardEscapeWatching&) = default;
    CaptureCardEscapeWatching& operator=(const CaptureCardEscapeWatching&) = default;
};

// Makes a new Escape watcher for each card view.
class CaptureCardEscapeWatchers {
public:
    virtual ~CaptureCardEscapeWatchers() = default;
    virtual std::unique_ptr<CaptureCardEscapeWatching> makeEscapeWatcher() = 0;
};

// Watches through the program's global key grabs (on X11 a passive grab on the root window). The
// watcher takes the grabber's press handler while it watches, so the grabber is one of its own, or
// is shared only by watchers that never watch at the same time (there is one pointer, so one swipe).
class CaptureCardEscapeWatcher final : public CaptureCardEscapeWatching {
public:
    explicit CaptureCardEscapeWatcher(std::shared_ptr<GlobalHotKeyGrabbing> keys);
    // Releases the grab when it still holds it.
    ~CaptureCardEscapeWatcher() override;
    CaptureCardEscapeWatcher(const CaptureCardEscapeWatcher&) = delete;
    CaptureCardEscapeWatcher& operator=(const CaptureCardEscapeWatcher&) = delete;

    // When the desktop refuses the grab (another program holds Escape), nothing is watched: the swipe
    // can still be given up by pulling the card back.
    void start(std::function<void()> onCancel) override;
    void stop() override;
    bool isWatching() const override;

    // The id the watcher grabs under.
    static constexpr std::uint32_t grabID = 0xCA4D'E5C0;

private:
    std::shared_ptr<GlobalHotKeyGrabbing> m_keys;
    std::function<void()> m_onCancel;
    bool m_watching = false;
    Lifetime m_lifetime;
};

// Watchers over one grabber of the program's global keys, which they share (one swipe at a time).
class GrabbedEscapeWatchers final : public CaptureCardEscapeWatchers {
public:
    explicit GrabbedEscapeWatchers(std::shared_ptr<GlobalHotKeyGrabbing> keys) : m_keys(std::move(keys)) {}
    std::unique_ptr<CaptureCardEscapeWatching> makeEscapeWatcher() override
    {
        return std::make_unique<CaptureCardEscapeWatcher>(m_keys);
    }

private:
    std::shared_ptr<GlobalHotKeyGrabbing> m_keys;
};

} // namespace tulvo
