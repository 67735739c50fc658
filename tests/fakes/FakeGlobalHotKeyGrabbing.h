#pragma once

// Global key grabs a test answers and presses by hand: every grab and release is recorded in order,
// a combination can be made to be refused or unavailable, and press() hands an id to the receiver.

#include "platform/GlobalHotKeyGrabbing.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tulvo {

class FakeGlobalHotKeyGrabbing final : public GlobalHotKeyGrabbing {
public:
    struct Combination {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        auto operator<=>(const Combination&) const = default;
    };

    HotKeyGrabResult grab(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers) override
    {
        calls.push_back(QStringLiteral("grab %1").arg(id));
        m_held.erase(id);
        const auto answer = m_answers.find({keyCode, modifiers});
        const HotKeyGrabResult result = answer == m_answers.end() ? HotKeyGrabResult::grabbed : answer->second;
        if (result == HotKeyGrabResult::grabbed) m_held[id] = {keyCode, modifiers};
        return result;
    }
    void release(std::uint32_t id) override
    {
        calls.push_back(QStringLiteral("release %1").arg(id));
        m_held.erase(id);
    }
    void setPressedHandler(std::function<void(std::uint32_t id)> handler) override
    {
        m_handler = std::move(handler);
    }

    // What grabbing this combination answers from now on (grabbed unless set).
    void answer(Combination combination, HotKeyGrabResult result) { m_answers[combination] = result; }
    // The combinations grabbed now, by id.
    const std::map<std::uint32_t, Combination>& held() const { return m_held; }
    // Presses the combination of `id` as the desktop would: only a grabbed one reaches the receiver.
    bool press(std::uint32_t id)
    {
        if (!m_held.contains(id) || !m_handler) return false;
        m_handler(id);
        return true;
    }

    std::vector<QString> calls;

private:
    std::map<Combination, HotKeyGrabResult> m_answers;
    std::map<std::uint32_t, Combination> m_held;
    std::function<void(std::uint32_t id)> m_handler;
};

} // namespace tulvo
