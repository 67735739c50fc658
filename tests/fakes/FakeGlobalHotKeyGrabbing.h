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
        held_.erase(id);
        const auto answer = answers_.find({keyCode, modifiers});
        const HotKeyGrabResult result = answer == answers_.end() ? HotKeyGrabResult::grabbed : answer->second;
        if (result == HotKeyGrabResult::grabbed) held_[id] = {keyCode, modifiers};
        return result;
    }
    void release(std::uint32_t id) override
    {
        calls.push_back(QStringLiteral("release %1").arg(id));
        held_.erase(id);
    }
    void setPressedHandler(std::function<void(std::uint32_t id)> handler) override
    {
        handler_ = std::move(handler);
    }

    // What grabbing this combination answers from now on (grabbed unless set).
    void answer(Combination combination, HotKeyGrabResult result) { answers_[combination] = result; }
    // The combinations grabbed now, by id.
    const std::map<std::uint32_t, Combination>& held() const { return held_; }
    // Presses the combination of `id` as the desktop would: only a grabbed one reaches the receiver.
    bool press(std::uint32_t id)
    {
        if (!held_.contains(id) || !handler_) return false;
        handler_(id);
        return true;
    }

    std::vector<QString> calls;

private:
    std::map<Combination, HotKeyGrabResult> answers_;
    std::map<std::uint32_t, Combination> held_;
    std::function<void(std::uint32_t id)> handler_;
};

} // namespace tulvo
