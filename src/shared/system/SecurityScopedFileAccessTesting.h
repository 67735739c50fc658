#pragma once

// Lets tests run security-scoped file access as another build target would, with bookmarks made by
// a platform of their own.

#include "shared/BuildTarget.h"
#include "shared/system/SecurityScopedFileAccessPlatform.h"

#include <memory>

namespace tulvo::SecurityScopedFileAccessTesting {

// Forgets the configured store and from now on behaves as `target`'s channel, making bookmarks
// with `platform` (the system's when null).
void reset(const BuildTarget& target, std::shared_ptr<SecurityScopedBookmarkPlatform> platform = {});
// Back to this process's own build target and the system's platform, with no store.
void restore();

} // namespace tulvo::SecurityScopedFileAccessTesting
