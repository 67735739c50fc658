#include "platform/x11/X11PinRevealInputWatcher.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/x11/X11InputWatcher.h"

#include <atomic>
#include <utility>

namespace tulvo {

namespace {

constexpr std::uint32_t kControlLeft = 0xffe3;  // XK_Control_L
constexpr std::uint32_t kControlRight = 0xffe4; // XK_Control_R

// A subscription to the watcher whose deliveries hop to the main thread. Ending it ends `lifetime`,
// so a delivery already queued for the main thread is dropped instead of reaching a subscriber that
// has gone.
std::optional<Subscription> joined(std::optional<Subscription> watched, std::shared_ptr<Lifetime> lifetime)
{
    if (!watched) return std::nullopt;
    return Subscription([watched = std::make_shared<Subscription>(std::move(*watched)), lifetime] {
        watched->cancel();
        lifetime->end();
    });
}

} // namespace

X11PinRevealInputWatcher::X11PinRevealInputWatcher(X11InputWatcher& watcher,
                                                   std::shared_ptr<MainQueue> mainQueue)
    : m_watcher(watcher), m_mainQueue(std::move(mainQueue))
{
}

std::optional<Subscription> X11PinRevealInputWatcher::watchControlKey(std::function<void(bool held)> onChange)
{
    auto lifetime = std::make_shared<Lifetime>();
    auto deliver = onMainThread<bool>(m_mainQueue, *lifetime, std::move(onChange));
    return joined(m_watcher.subscribe(X11InputWatcher::keys,
                                      [deliver](const X11InputWatcher::RawInput& input,
                                                const X11InputWatcher::Keyboard& keyboard) {
                                          using Type = X11InputWatcher::RawInput::Type;
                                          if (input.type != Type::keyPress && input.type != Type::keyRelease)
                                              return;
                                          const std::uint32_t keysym = keyboard.baseKeysym(input.detail);
                                          if (keysym != kControlLeft && keysym != kControlRight) return;
                                          deliver(input.type == Type::keyPress);
                                      }),
                  lifetime);
}

std::optional<Subscription> X11PinRevealInputWatcher::watchPointerMotion(std::function<void()> onMoved)
{
    auto lifetime = std::make_shared<Lifetime>();
    auto bound = lifetime->bind(std::move(onMoved));
    // Raw motion comes many times a frame: one delivery at a time is queued, the next motion after it
    // has run queues the next.
    auto queued = std::make_shared<std::atomic_bool>(false);
    return joined(
        m_watcher.subscribe(X11InputWatcher::motion,
                            [bound, queued, mainQueue = m_mainQueue](const X11InputWatcher::RawInput& input,
                                                                     const X11InputWatcher::Keyboard&) {
                                if (input.type != X11InputWatcher::RawInput::Type::motion) return;
                                if (queued->exchange(true)) return;
                                mainQueue->async([bound, queued]() mutable {
                                    queued->store(false);
                                    bound();
                                });
                            }),
        lifetime);
}

} // namespace tulvo
