#pragma once

// Displays and their images in memory. A test sets the displays, the pointer and the image each
// display gives (a display without one fails its grab); window images likewise. Grabs may be held at
// a gate to see what happens while they are under way. Every grab is counted (per display too) and its timing
// line (with the durations the test sets) kept. Callable from any thread.

#include "platform/DisplayCapturing.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace tulvo {

class FakeDisplayCapturer final : public DisplayCapturing {
public:
    void setScreens(std::vector<CaptureScreen> screens)
    {
        std::lock_guard lock(m_mutex);
        m_screens = std::move(screens);
    }
    void setPointer(std::optional<QPoint> pointer)
    {
        std::lock_guard lock(m_mutex);
        m_pointer = pointer;
    }
    // What a grab of the display with this id gives; no image makes its grab fail.
    void setImage(std::uint32_t displayID, std::optional<QImage> image, double milliseconds = 0)
    {
        std::lock_guard lock(m_mutex);
        if (image)
            m_images[displayID] = *image;
        else
            m_images.erase(displayID);
        m_durations[displayID] = milliseconds;
    }
    void setWindowImage(std::uint32_t windowID, QImage image)
    {
        std::lock_guard lock(m_mutex);
        m_windowImages[windowID] = std::move(image);
    }

    // While held, grabs wait inside grab() until the gate opens again.
    void holdGrabs(bool held)
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_changed.notify_all();
    }
    // Blocks until `count` grabs have entered grab() (held or not).
    void waitForGrabsStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }

    int grabCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    // How many grabs covered the display with this id, failed ones included.
    int grabsOf(std::uint32_t displayID) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_grabsOf.find(displayID);
        return found == m_grabsOf.end() ? 0 : found->second;
    }
    std::vector<QString> logLines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    std::vector<CaptureScreen> screens() override
    {
        std::lock_guard lock(m_mutex);
        return m_screens;
    }
    std::optional<QPoint> pointerLocation() override
    {
        std::lock_guard lock(m_mutex);
        return m_pointer;
    }
    std::vector<DisplayGrab> grab(const std::vector<CaptureScreen>& targets) override
    {
        std::unique_lock lock(m_mutex);
        ++m_started;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_held; });
        std::vector<DisplayGrab> grabs(targets.size());
        if (targets.empty()) return grabs;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            ++m_grabsOf[targets[i].displayID];
            const auto found = m_images.find(targets[i].displayID);
            grabs[i].milliseconds = m_durations[targets[i].displayID];
            if (found != m_images.end()) grabs[i].capture = capturedDisplay(found->second, targets[i]);
        }
        m_lines.push_back(displayGrabLine(targets, grabs));
        return grabs;
    }
    std::optional<QImage> captureWindow(std::uint32_t windowID) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_windowImages.find(windowID);
        if (found == m_windowImages.end()) return std::nullopt;
        return found->second;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CaptureScreen> m_screens;
    std::optional<QPoint> m_pointer;
    std::map<std::uint32_t, QImage> m_images;
    std::map<std::uint32_t, double> m_durations;
    std::map<std::uint32_t, QImage> m_windowImages;
    bool m_held = false;
    int m_started = 0;
    std::map<std::uint32_t, int> m_grabsOf;
    std::vector<QString> m_lines;
};

} // namespace tulvo
