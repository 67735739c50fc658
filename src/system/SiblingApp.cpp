#include "system/SiblingApp.h"

#include "platform/Workspace.h"
#include "system/CaptureSharingSettings.h"

namespace tulvo {

namespace sibling_app_detail {

// `bundleID` is `prefix` or begins with it and a dot.
bool isAtOrUnder(const QString& bundleID, const QString& prefix)
{
    return bundleID == prefix || (bundleID.size() > prefix.size() && bundleID.startsWith(prefix) &&
                                  bundleID.at(prefix.size()) == u'.');
}

// The product installed beside `product`.
BuildTarget siblingOf(BuildProduct product)
{
    const BuildProduct sibling = product == BuildProduct::tulvo ? BuildProduct::zembra : BuildProduct::tulvo;
    return BuildTarget{sibling, BuildChannel::direct};
}

} // namespace sibling_app_detail

QString SiblingApp::bundleIdentifier(BuildProduct product)
{
    return sibling_app_detail::siblingOf(product).bundleIdentifier();
}

QString SiblingApp::displayName(BuildProduct product)
{
    return sibling_app_detail::siblingOf(product).displayName();
}

bool SiblingApp::matches(const QString& bundleID, const QString& siblingPrefix)
{
    using sibling_app_detail::isAtOrUnder;
    if (!isAtOrUnder(bundleID, siblingPrefix)) return false;
    if (siblingPrefix != QStringView(BuildTarget::mainBundleIdentifier)) return true;
    // The other products' identifiers lie under the main one but are not the main product.
    for (const QString& other : BuildTarget::nonTulvoBundleIDPrefixes())
        if (isAtOrUnder(bundleID, other)) return false;
    return true;
}

bool SiblingApp::isRunning(Workspace& workspace, const BuildTarget& target)
{
    const QString sibling = bundleIdentifier(target.product);
    const QString own = target.bundleIdentifier();
    for (const RunningApplication& app : workspace.runningApplications()) {
        if (!app.bundleID || *app.bundleID == own) continue;
        if (matches(*app.bundleID, sibling)) return true;
    }
    return false;
}

bool SiblingApp::shouldYieldCapture(const CaptureSharingSettings& settings, const BuildTarget& target)
{
    return target.product == BuildProduct::tulvo && settings.handledBySiblingApp;
}

} // namespace tulvo
