#include "multimedia/SoundSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<SoundSettings>> SoundSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<SoundSettings>> fields{
        field<Flag, registered>(&SoundSettings::playSoundOnCopy, "playSoundOnCopy"),
    };
    return fields;
}

} // namespace tulvo
