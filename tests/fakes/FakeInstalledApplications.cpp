#include "fakes/FakeInstalledApplications.h"

namespace tulvo {

std::optional<QString> FakeInstalledApplications::location(const QString& bundleID)
{
    const auto found = m_locations.find(bundleID);
    if (found == m_locations.end()) return std::nullopt;
    return found->second;
}

std::optional<ApplicationBundle> FakeInstalledApplications::bundle(const QString& path)
{
    const auto found = m_bundles.find(path);
    if (found == m_bundles.end()) return std::nullopt;
    return found->second;
}

void FakeInstalledApplications::install(const QString& path, const ApplicationBundle& bundle)
{
    m_locations[bundle.bundleID] = path;
    m_bundles[path] = bundle;
}

void FakeInstalledApplications::setLocation(const QString& bundleID, const QString& path)
{
    m_locations[bundleID] = path;
}

} // namespace tulvo
