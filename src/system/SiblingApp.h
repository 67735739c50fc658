#pragma once

// The product installed beside this one: Tulvo's sibling is Zembra, the sibling of Zembra and of
// Dravo is Tulvo. Tulvo can leave screen capture to a running Zembra.

#include "product/BuildTarget.h"

#include <QString>

namespace tulvo {

struct CaptureSharingSettings;
class Workspace;

namespace SiblingApp {

// The sibling's bundle identifier: Zembra's in Tulvo, Tulvo's in Zembra and Dravo.
QString bundleIdentifier(BuildProduct product = BuildTarget::current().product);
// "Zembra" in Tulvo, "Tulvo" in Zembra and Dravo.
QString displayName(BuildProduct product = BuildTarget::current().product);

// Whether `bundleID` is `siblingPrefix` or lies under it (after a dot). Under the main identifier,
// the identifiers of the other products do not count.
bool matches(const QString& bundleID, const QString& siblingPrefix);

// Whether one of the running applications is the sibling of `target`'s product. Applications with
// `target`'s own identifier (other copies of this product) never count. Asks every time.
bool isRunning(Workspace& workspace, const BuildTarget& target = BuildTarget::current());

// Whether this product leaves screen capture to its sibling: only Tulvo does, and only when the
// user has chosen so.
bool shouldYieldCapture(const CaptureSharingSettings& settings,
                        const BuildTarget& target = BuildTarget::current());

} // namespace SiblingApp

} // namespace tulvo
