#pragma once

// What the paste queue does once its last item was pasted: keep the list or end the queue. Kept under
// "pasteQueueKeepsListWhenDone" (false when unset).

#include "settings/SettingsRecord.h"

#include <span>

namespace tulvo {

struct PasteQueueSettings {
    // The paste queue keeps its list after the last item was pasted.
    bool keepsListWhenDone = false;

    bool operator==(const PasteQueueSettings&) const = default;
    static std::span<const StoredField<PasteQueueSettings>> storedFields();
};

} // namespace tulvo
