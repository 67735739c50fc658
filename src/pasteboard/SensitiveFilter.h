#pragma once

// Whether a clipboard change may be recorded: never when it carries a do-not-record marker, never
// from an application the capture settings exclude. Stateless; any thread.

#include "core/CaptureConfig.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tulvo::SensitiveFilter {

// In blacklist mode a copy is refused when its source or the application in front is excluded; in
// whitelist mode only the source counts, and a copy without one is refused. Paused refuses all.
bool allows(const QStringList& utis, const std::optional<QString>& sourceBundleID,
            const std::optional<QString>& frontmostBundleID, const CaptureConfig& config);

} // namespace tulvo::SensitiveFilter
