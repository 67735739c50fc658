#pragma once

// Window pictures from a table the test fills; a window without one has closed. Records the ids it
// was asked for and may run a hook inside each grab, on the grabbing thread. Safe from any thread.

#include "platform/WindowImageCapturing.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace tulvo {

class FakeWindowImageCapturer final : public WindowImageCapturing {
public:
    void setImage(std::uint32_t windowID, QImage image)
    {
        std::scoped_lock lock(m_mutex);
        m_images[windowID] = std::move(image);
    }

    // Runs inside every grab before its answer, outside the fake's lock.
    void setOnCapture(std::function<void(std::uint32_t)> hook)
    {
        std::scoped_lock lock(m_mutex);
        m_onCapture = std::move(hook);
    }

    std::optional<QImage> captureWindow(std::uint32_t windowID) override
    {
        std::function<void(std::uint32_t)> hook;
        {
            std::scoped_lock lock(m_mutex);
            m_asked.push_back(windowID);
            hook = m_onCapture;
        }
        if (hook) hook(windowID);
        std::scoped_lock lock(m_mutex);
        const auto it = m_images.find(windowID);
        if (it == m_images.end()) return std::nullopt;
        return it->second;
    }

    std::vector<std::uint32_t> asked() const
    {
        std::scoped_lock lock(m_mutex);
        return m_asked;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, QImage> m_images;
    std::function<void(std::uint32_t)> m_onCapture;
    std::vector<std::uint32_t> m_asked;
};

} // namespace tulvo
