#include "pastequeueui/PasteQueueSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<PasteQueueSettings>> PasteQueueSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<PasteQueueSettings>> fields{
        field<Flag>(&PasteQueueSettings::keepsListWhenDone, "pasteQueueKeepsListWhenDone"),
    };
    return fields;
}

} // namespace tulvo
