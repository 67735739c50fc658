#pragma once

// The keyboard of presentation mode's key pill: each watch starts a key display tap of its own (the
// listen-only keyboard watcher with the password guard, RecordingKeyDisplayTap.h), which runs until
// the watch ends. Main thread.

#include "presentation/PresentationEffectsCoordinator.h"

#include <functional>
#include <memory>

namespace tulvo {

class RecordingKeyDisplayTap;

class PresentationKeyDisplayWatch final : public PresentationKeyDisplaySource {
public:
    // Makes the tap of one watch; it may return null when the keyboard cannot be watched.
    using TapFactory = std::function<std::unique_ptr<RecordingKeyDisplayTap>()>;

    explicit PresentationKeyDisplayWatch(TapFactory makeTap);

    std::optional<Subscription> watchKeyCombos(OnCombo combo) override;

private:
    TapFactory m_makeTap;
};

} // namespace tulvo
