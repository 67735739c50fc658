#include "platform/x11/X11ScrollWheelTurnWatcher.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/x11/X11InputWatcher.h"

#include <utility>

namespace tulvo {

X11ScrollWheelTurnWatcher::X11ScrollWheelTurnWatcher(std::shared_ptr<X11InputWatcher> watcher)
    : m_watcher(std::move(watcher))
{
}

std::optional<Subscription> X11ScrollWheelTurnWatcher::watchTurns(std::shared_ptr<MainQueue> mainQueue,
                                                                  std::function<void()> onTurn)
{
    if (!m_watcher || !mainQueue) return std::nullopt;
    // Ending the subscription ends `lifetime`: a turn already queued for the main thread is dropped.
    auto lifetime = std::make_shared<Lifetime>();
    auto bound = lifetime->bind(std::move(onTurn));
    std::optional<Subscription> watched = m_watcher->subscribe(
        X11InputWatcher::buttons,
        [bound, mainQueue](const X11InputWatcher::RawInput& input, const X11InputWatcher::Keyboard&) {
            if (input.type != X11InputWatcher::RawInput::Type::buttonPress || !isWheelButton(input.detail))
                return;
            mainQueue->async([bound]() mutable { bound(); });
        });
    if (!watched) return std::nullopt;
    return Subscription([watched = std::make_shared<Subscription>(std::move(*watched)), lifetime] {
        watched->cancel();
        lifetime->end();
    });
}

} // namespace tulvo
