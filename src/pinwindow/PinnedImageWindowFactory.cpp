#include "pinwindow/PinnedImageWindowFactory.h"

namespace tulvo {

PinnedImageWindowFactory::PinnedImageWindowFactory(PinnedImageWindowDeps deps) : m_deps(std::move(deps)) {}

std::unique_ptr<PinnedImageWindowControlling> PinnedImageWindowFactory::makeController(
    const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
    std::optional<QRectF> preferredFrame, PinnedImageWindowCallbacks callbacks)
{
    return std::make_unique<PinnedImageWindowController>(payload, sourceWindowFrame, preferredFrame,
                                                         std::move(callbacks), m_deps);
}

} // namespace tulvo
