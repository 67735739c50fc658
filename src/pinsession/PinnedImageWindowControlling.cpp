#include "pinsession/PinnedImageWindowControlling.h"

#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageSessionController.h"

namespace tulvo {

std::optional<PinnedStickerSnapshot> snapshotOf(const PinnedImageWindowControlling& controller,
                                                const QUuid& id)
{
    const auto window = controller.window();
    if (!window) return std::nullopt;
    const PinnedImageSessionController& session = controller.sessionController();
    std::optional<QString> text;
    if (controller.payload().as<PinnedTextPayload>()) text = session.textContent();
    return PinnedStickerSnapshot{id,
                                 controller.payload(),
                                 window->frame(),
                                 session.opacity(),
                                 window->isVisible(),
                                 std::move(text),
                                 session.restoreState()};
}

} // namespace tulvo
