#pragma once

// The event sources of the pointer and keyboard effects, shared by presentation mode and screen
// recording: a pointer tick every 1/60 s on the main queue, a watch of the desktop's presses and the
// key pill's keyboard watch. Each runs exactly while its owner asks for it; one already running is
// kept, and a keyboard watch the desktop could not start is tried again at the next request.
//
// The presses and keys are observed, never taken from other programs. Main thread; the handlers are
// called there, never after the sources are gone.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/Subscription.h"
#include "presentation/PresentationEffectsCoordinator.h"
#include "presentation/PresentationPlatform.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class EffectEventSources {
public:
    // The pointer tick.
    static constexpr double kFollowIntervalSeconds = 1.0 / 60;

    struct Handlers {
        std::function<void()> tick;
        std::function<void(PresentationDesktop::Press press)> press;
        PresentationKeyDisplaySource::OnCombo combo;
    };

    // `desktop` and `keys` must outlive the sources.
    EffectEventSources(PresentationDesktop& desktop, PresentationKeyDisplaySource& keys,
                       std::shared_ptr<MainQueue> mainQueue, Handlers handlers);
    ~EffectEventSources();
    EffectEventSources(const EffectEventSources&) = delete;
    EffectEventSources& operator=(const EffectEventSources&) = delete;

    // Each starts or stops its source and answers true when it stopped one that ran, so the owner
    // can hide what that source fed.
    bool setFollowing(bool on);
    bool setWatchingClicks(bool on);
    bool setWatchingKeys(bool on);
    void stopAll();

    bool isFollowing() const { return m_following; }
    bool isWatchingClicks() const { return m_clickWatch.has_value(); }
    bool isWatchingKeys() const { return m_keyWatch.has_value(); }

private:
    void scheduleTick();

    PresentationDesktop& m_desktop;
    PresentationKeyDisplaySource& m_keys;
    std::shared_ptr<MainQueue> m_mainQueue;
    Handlers m_handlers;
    bool m_following = false;
    Cancellable m_tick;
    std::optional<Subscription> m_clickWatch;
    std::optional<Subscription> m_keyWatch;
    Lifetime m_lifetime;
};

} // namespace tulvo
