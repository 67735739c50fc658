#pragma once

// A desktop colour-scheme preference the test sets by hand. The state is shared, so the test keeps
// its handle after the watcher went to its owner.

#include "platform/ColorSchemeWatching.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class FakeColorSchemeWatching final : public ColorSchemeWatching {
public:
    struct State {
        std::optional<ColorSchemePreference> preference;
        std::function<void()> onChange;
        int starts = 0;
        int stops = 0;

        // The desktop switches to `next`; the watcher's owner hears of it when it is a change.
        void set(std::optional<ColorSchemePreference> next)
        {
            if (next == preference) return;
            preference = next;
            if (onChange) onChange();
        }
    };

    explicit FakeColorSchemeWatching(std::shared_ptr<State> state = std::make_shared<State>())
        : m_state(std::move(state))
    {
    }

    void start(std::function<void()> onChange) override
    {
        ++m_state->starts;
        m_state->onChange = std::move(onChange);
    }
    void stop() override
    {
        ++m_state->stops;
        m_state->onChange = {};
    }
    std::optional<ColorSchemePreference> preference() const override { return m_state->preference; }

    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace tulvo
