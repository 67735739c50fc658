#pragma once

// Whether the history takes captured clips: writable, or refusing them for a cause that a person
// can be told about (core/StoreFailureCause.h).

#include "core/StoreFailureCause.h"

#include <optional>

namespace tulvo {

struct IngestState {
    // Empty while the history takes clips.
    std::optional<StoreFailureCause> refusal;

    bool isWritable() const { return !refusal; }
    static IngestState writable() { return {}; }
    static IngestState refusing(StoreFailureCause cause) { return {cause}; }
    bool operator==(const IngestState&) const = default;
};

} // namespace tulvo
