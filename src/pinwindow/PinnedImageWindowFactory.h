#pragma once

// Makes the pin windows for the pin manager. The application makes one with the services every pin
// window needs and hands it to its pin manager.

#include "pinsession/PinnedImageWindowControlling.h"
#include "pinwindow/PinnedImageWindowController.h"

namespace tulvo {

class PinnedImageWindowFactory final : public PinnedImageWindowControllerMaking {
public:
    // See PinnedImageWindowDeps for what must be given and outlive the factory's windows.
    explicit PinnedImageWindowFactory(PinnedImageWindowDeps deps);

    std::unique_ptr<PinnedImageWindowControlling>
    makeController(const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
                   std::optional<QRectF> preferredFrame, PinnedImageWindowCallbacks callbacks) override;

private:
    PinnedImageWindowDeps m_deps;
};

} // namespace tulvo
