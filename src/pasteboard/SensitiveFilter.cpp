#include "pasteboard/SensitiveFilter.h"

#include "core/UTI.h"

#include <algorithm>

namespace tulvo::SensitiveFilter {

bool allows(const QStringList& utis, const std::optional<QString>& sourceBundleID,
            const std::optional<QString>& frontmostBundleID, const CaptureConfig& config)
{
    const auto& markers = UTI::doNotRecordMarkers();
    if (std::ranges::any_of(utis, [&](const QString& uti) { return markers.contains(uti); })) return false;
    if (!config.allowsCapture(sourceBundleID)) return false;
    if (config.mode == CaptureConfig::Mode::whitelist || !frontmostBundleID) return true;
    if (sourceBundleID && sourceBundleID == frontmostBundleID) return true;
    return config.allowsCapture(frontmostBundleID);
}

} // namespace tulvo::SensitiveFilter
