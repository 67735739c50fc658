#include "ui/InterfaceSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<InterfaceSettings>> InterfaceSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<InterfaceSettings>> fields{
        kept<OptionalText>(&InterfaceSettings::scrollBarsShown, "AppleShowScrollBars"),
        kept<FlagOr>(&InterfaceSettings::videoPreviewsMuted, "preview.video.muted"),
    };
    return fields;
}

} // namespace tulvo
