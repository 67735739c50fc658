#pragma once

// The capture card's commands over a registry of their own, with pinning and translation running or
// not, for the tests of the card.

#include "captureview/CaptureCardCommands.h"
#include "core/CommandRegistry.h"

#include <memory>

namespace tulvo::captureview_testing {

struct CardCommandsRig {
    explicit CardCommandsRig(bool withPinningAndTranslation = true)
        : pinning(withPinningAndTranslation ? registry.provide(Feature::pinning) : Subscription()),
          translation(withPinningAndTranslation ? registry.provide(Feature::translation) : Subscription()),
          commands(std::make_shared<CaptureCardCommands>(registry))
    {
    }

    CommandRegistry registry;
    Subscription pinning;
    Subscription translation;
    std::shared_ptr<CaptureCardCommands> commands;
};

} // namespace tulvo::captureview_testing
