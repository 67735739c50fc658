#pragma once

// What the excluded list's "add the application in front" adds: the application in front other than
// this program (while the settings window is in front, the one that was in front before it).
//
// Main thread.

#include "settings/BlockedAppEntry.h"

#include <optional>

namespace tulvo {

class FrontmostApplicationAsking {
public:
    virtual ~FrontmostApplicationAsking() = default;
    // None when no other application is in front or it has ended.
    virtual std::optional<BlockedAppEntry> frontmostOtherApplication() = 0;

protected:
    FrontmostApplicationAsking() = default;
    FrontmostApplicationAsking(const FrontmostApplicationAsking&) = default;
    FrontmostApplicationAsking& operator=(const FrontmostApplicationAsking&) = default;
};

} // namespace tulvo
