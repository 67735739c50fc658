#include "fakes/FakeInstalledApplications.h"

namespace tulvo {

std::optional<QString> FakeInstalledApplications::location(const QString& bundleID)
{
    const auto found = locations_.find(bundleID);
    if (found == locations_.end()) return std::nullopt;
    return found->second;
}

std::optional<ApplicationBundle> FakeInstalledApplications::bundle(const QString& path)
{
    const auto found = bundles_.find(path);
    if (found == bundles_.end()) return std::nullopt;
    return found->second;
}

void FakeInstalledApplications::install(const QString& path, const ApplicationBundle& bundle)
{
    locations_[bundle.bundleID] = path;
    bundles_[path] = bundle;
}

void FakeInstalledApplications::setLocation(const QString& bundleID, const QString& path)
{
    locations_[bundleID] = path;
}

} // namespace tulvo
