#pragma once

// An Escape watcher a test presses by hand: pressEscape() reaches the cancel action only while the
// watcher watches, as the desktop's grab would.

#include "capture/CaptureCardEscapeWatcher.h"

#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class FakeCaptureCardEscapeWatcher final : public CaptureCardEscapeWatching {
public:
    void start(std::function<void()> onCancel) override
    {
        if (m_watching) return;
        m_watching = true;
        m_onCancel = std::move(onCancel);
        ++starts;
    }
    void stop() override
    {
        m_watching = false;
        m_onCancel = nullptr;
    }
    bool isWatching() const override { return m_watching; }

    // Whether the press reached a cancel action.
    bool pressEscape()
    {
        if (!m_watching || !m_onCancel) return false;
        const auto cancel = m_onCancel;
        cancel();
        return true;
    }

    int starts = 0;

private:
    bool m_watching = false;
    std::function<void()> m_onCancel;
};

// Makes fake watchers and keeps them for the test to press.
class FakeEscapeWatchers final : public CaptureCardEscapeWatchers {
public:
    std::unique_ptr<CaptureCardEscapeWatching> makeEscapeWatcher() override
    {
        auto made = std::make_unique<FakeCaptureCardEscapeWatcher>();
        watchers.push_back(made.get());
        return made;
    }

    // Each one made; a card view owns it, so it lives as long as that view.
    std::vector<FakeCaptureCardEscapeWatcher*> watchers;
};

} // namespace tulvo
