#include "presentation/PresentationSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<PresentationSettings>> PresentationSettings::storedFields()
{
    using namespace stored_field;
    using S = PresentationSettings;
    static const std::vector<StoredField<S>> fields{
        kept<OptionalText>(&S::scope, "presentation.scope"),
        kept<Flag>(&S::magnifier, "presentation.magnifier"),
        kept<OptionalReal>(&S::magnifierZoom, "presentation.magnifierZoom"),
        kept<OptionalReal>(&S::spotlightRadius, "presentation.spotlightRadius"),
        kept<FlagOr>(&S::startsAnnotating, "presentation.startsAnnotating"),
        kept<OptionalText>(&S::backdrop, "presentation.backdrop"),
        kept<OptionalText>(&S::lastTool, "presentation.lastTool"),
        kept<ExactInteger>(&S::lastColor, "presentation.lastColor"),
        kept<OptionalText>(&S::effectColor, "presentation.effects.color"),
        kept<Flag>(&S::effectCursor, "presentation.effects.cursor"),
        kept<Flag>(&S::effectSpotlight, "presentation.effects.spotlight"),
        kept<Flag>(&S::effectRipple, "presentation.effects.ripple"),
        kept<Flag>(&S::effectKeyDisplay, "presentation.effects.keyDisplay"),
        kept<Integer>(&S::inkLifetime, "presentation.inkLifetime"),
        kept<OptionalReal>(&S::toolbarRelX, "presentation.toolbar.relX"),
        kept<OptionalReal>(&S::toolbarRelY, "presentation.toolbar.relY"),
        kept<OptionalText>(&S::toolbarDock, "presentation.toolbar.dock"),
        kept<OptionalReal>(&S::toolbarDockAlong, "presentation.toolbar.dockAlong"),
    };
    return fields;
}

} // namespace tulvo
