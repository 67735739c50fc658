#include "recordingengine/ScreenCaptureTargets.h"

#include "recordingtargets/RecordingTarget.h"

#include <type_traits>

namespace tulvo {

ScreenCaptureTarget screenCaptureTarget(const RecordingTarget& target)
{
    return std::visit(
        [](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, RecordingTarget::Display>)
                return ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::display,
                                           .id = value.id,
                                           .displayID = value.id,
                                           .scale = value.scale,
                                           .sourceRect = value.sourceRect};
            else
                return ScreenCaptureTarget{.kind = ScreenCaptureTarget::Kind::window,
                                           .id = value.id,
                                           .displayID = value.displayID,
                                           .scale = value.scale,
                                           .sourceRect = value.sourceRect};
        },
        target.value());
}

} // namespace tulvo
