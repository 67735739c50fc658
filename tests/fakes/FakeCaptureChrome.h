#pragma once

// A part of the capture chrome for tests: one window that is on screen or not, writing each hide
// and show it is asked for into a log the test shares with the rest of its fakes.

#include "capture/CaptureChrome.h"

#include <string>
#include <vector>

namespace tulvo {

class FakeCaptureChrome final : public CaptureChrome {
public:
    FakeCaptureChrome(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log)
    {
    }

    bool hideForCapture() override
    {
        m_log.push_back("hide " + m_name);
        const bool was = onScreen;
        m_tookOff = was;
        onScreen = false;
        return was;
    }
    void showAfterCapture() override
    {
        m_log.push_back("show " + m_name);
        if (m_tookOff) onScreen = true;
        m_tookOff = false;
    }

    bool isOffScreen() const override { return tellsGone && !onScreen; }

    bool onScreen = true;
    // Whether the window system has told that the hidden window is gone (false: it cannot tell).
    bool tellsGone = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_tookOff = false;
};

} // namespace tulvo
