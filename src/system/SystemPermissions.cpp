#include "system/SystemPermissions.h"

#include "localization/Localizer.h"

#include <utility>

namespace tulvo {

namespace system_permissions_detail {

struct Traits {
    TulvoSystemPermission permission;
    QStringView iconName;
    bool isOptional;
    bool requiresRelaunch;
};

constexpr std::array<Traits, 5> kTraits{{
    {TulvoSystemPermission::accessibility, u"accessibility", false, false},
    {TulvoSystemPermission::screenRecording, u"camera.viewfinder", false, true},
    {TulvoSystemPermission::microphone, u"mic", true, false},
    {TulvoSystemPermission::camera, u"video", true, false},
    {TulvoSystemPermission::fullDiskAccess, u"externaldrive", true, true},
}};

const Traits& traits(TulvoSystemPermission permission)
{
    return kTraits.at(static_cast<std::size_t>(permission));
}

// A desktop that answers nothing: used where the application has none.
class UnconfiguredPermissionPlatform final : public SystemPermissionPlatform {
public:
    bool canPostSyntheticInput() override { return false; }
    bool isTrustedAccessibilityClient() override { return false; }
    bool hasScreenCaptureAccess() override { return false; }
    bool isCaptureDeviceAuthorized(CaptureDeviceKind) override { return false; }
    bool hasFullDiskAccess() override { return false; }
    void requestAccessibilityTrust() override {}
    void requestSyntheticInputAccess() override {}
    void requestScreenCaptureAccess() override {}
    void requestCaptureDeviceAccess(CaptureDeviceKind) override {}
    std::optional<QUrl> settingsAddress(TulvoSystemPermission) override { return std::nullopt; }
    void openSettingsAddress(const QUrl&) override {}
};

QString key(TulvoSystemPermission permission, QStringView suffix)
{
    return QStringLiteral("perm.") + rawName(permission) + u'.' + suffix.toString();
}

} // namespace system_permissions_detail

SystemPermissions::SystemPermissions(std::shared_ptr<SystemPermissionPlatform> platform)
    : m_platform(platform ? std::move(platform)
                          : std::make_shared<system_permissions_detail::UnconfiguredPermissionPlatform>())
{
}

const std::array<TulvoSystemPermission, 5>& SystemPermissions::allCases()
{
    static constexpr std::array<TulvoSystemPermission, 5> cases{
        TulvoSystemPermission::accessibility, TulvoSystemPermission::screenRecording,
        TulvoSystemPermission::microphone, TulvoSystemPermission::camera,
        TulvoSystemPermission::fullDiskAccess};
    return cases;
}

std::vector<TulvoSystemPermission> SystemPermissions::visible(const BuildTarget& target)
{
    std::vector<TulvoSystemPermission> listed;
    if (!target.systemPermissionsListed()) return listed;
    for (const TulvoSystemPermission permission : allCases()) {
        if (permission == TulvoSystemPermission::accessibility && !target.accessibilityPermissionOffered())
            continue;
        if (permission == TulvoSystemPermission::fullDiskAccess && !target.fullDiskAccessRelevant()) continue;
        listed.push_back(permission);
    }
    return listed;
}

std::vector<SystemPermissions::Row> SystemPermissions::snapshot(const BuildTarget& target) const
{
    std::vector<Row> rows;
    for (const TulvoSystemPermission permission : visible(target))
        rows.push_back(Row{permission, isGranted(permission)});
    return rows;
}

bool SystemPermissions::isGranted(TulvoSystemPermission permission) const
{
    const auto& desktop = m_platform;
    switch (permission) {
    case TulvoSystemPermission::accessibility:
        // Both halves of what the permission stands for: reading the focused element and posting
        // keystrokes into the application in front.
        return desktop->isTrustedAccessibilityClient() && desktop->canPostSyntheticInput();
    case TulvoSystemPermission::screenRecording: return desktop->hasScreenCaptureAccess();
    case TulvoSystemPermission::microphone:
        return desktop->isCaptureDeviceAuthorized(CaptureDeviceKind::audio);
    case TulvoSystemPermission::camera: return desktop->isCaptureDeviceAuthorized(CaptureDeviceKind::video);
    case TulvoSystemPermission::fullDiskAccess: return desktop->hasFullDiskAccess();
    }
    return false;
}

bool SystemPermissions::hasFullDiskAccess() const
{
    return m_platform->hasFullDiskAccess();
}

std::optional<PermissionObstacle> SystemPermissions::obstacle(TulvoSystemPermission permission) const
{
    return m_platform->obstacle(permission);
}

QString SystemPermissions::obstacleText(PermissionObstacle obstacle, const Localizer& texts)
{
    return texts.text(QStringLiteral("perm.obstacle.") + rawName(obstacle));
}

QString SystemPermissions::title(TulvoSystemPermission permission, const Localizer& texts)
{
    return texts.text(system_permissions_detail::key(permission, u"title"));
}

QString SystemPermissions::usageDescription(TulvoSystemPermission permission, const Localizer& texts)
{
    return texts.text(system_permissions_detail::key(permission, u"usage"));
}

QString SystemPermissions::settingsPaneName(TulvoSystemPermission permission, const Localizer& texts)
{
    return texts.text(system_permissions_detail::key(permission, u"pane"));
}

QStringList SystemPermissions::featureList(TulvoSystemPermission permission, const Localizer& texts,
                                           const BuildTarget& target)
{
    return featureList(permission, target, [&texts](const QString& key) { return texts.text(key); });
}

QStringList SystemPermissions::featureList(TulvoSystemPermission permission, const BuildTarget& target,
                                           const std::function<QString(const QString& key)>& text)
{
    QStringList features;
    const QString lines = text(system_permissions_detail::key(permission, u"features"));
    for (const QString& line : lines.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) features.push_back(trimmed);
    }
    if (permission == TulvoSystemPermission::accessibility && target.textExpansionEnabled())
        features.push_back(text(QStringLiteral("perm.accessibility.features.expansion")));
    return features;
}

QString SystemPermissions::iconName(TulvoSystemPermission permission)
{
    return system_permissions_detail::traits(permission).iconName.toString();
}

bool SystemPermissions::isOptional(TulvoSystemPermission permission)
{
    return system_permissions_detail::traits(permission).isOptional;
}

bool SystemPermissions::requiresRelaunch(TulvoSystemPermission permission)
{
    return system_permissions_detail::traits(permission).requiresRelaunch;
}

bool SystemPermissions::canOpenSettings(TulvoSystemPermission permission) const
{
    return m_platform->settingsAddress(permission).has_value();
}

void SystemPermissions::openSettings(TulvoSystemPermission permission) const
{
    const auto& desktop = m_platform;
    // Only an address the desktop itself formed is ever opened.
    if (const std::optional<QUrl> address = desktop->settingsAddress(permission);
        address && address->isValid())
        desktop->openSettingsAddress(*address);
}

void SystemPermissions::requestAccessAndOpenSettings(TulvoSystemPermission permission) const
{
    const auto& desktop = m_platform;
    switch (permission) {
    case TulvoSystemPermission::accessibility:
        desktop->requestAccessibilityTrust();
        desktop->requestSyntheticInputAccess();
        break;
    case TulvoSystemPermission::screenRecording: desktop->requestScreenCaptureAccess(); break;
    case TulvoSystemPermission::microphone:
        desktop->requestCaptureDeviceAccess(CaptureDeviceKind::audio);
        break;
    case TulvoSystemPermission::camera: desktop->requestCaptureDeviceAccess(CaptureDeviceKind::video); break;
    // The desktop offers no prompt for it.
    case TulvoSystemPermission::fullDiskAccess: break;
    }
    openSettings(permission);
}

} // namespace tulvo
