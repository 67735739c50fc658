#include "ui/CaptureChromeWindow.h"

#include <QVariant>

#include <limits>

namespace tulvo::CaptureChromeWindow {

namespace {

// Dynamic properties rather than a subclass, so that any window (a widget's, a QML one) can carry
// them.
constexpr const char* kMarkProperty = "tulvoCaptureChrome";
constexpr const char* kSharingTypeProperty = "tulvoCaptureSharingType";

} // namespace

void mark(QWindow& window)
{
    window.setProperty(kMarkProperty, true);
}

bool isMarked(const QWindow& window)
{
    return window.property(kMarkProperty).toBool();
}

void applySharingType(QWindow& window, CaptureSharingType type)
{
    window.setProperty(kSharingTypeProperty, static_cast<int>(type));
}

std::optional<CaptureSharingType> sharingType(const QWindow& window)
{
    const QVariant value = window.property(kSharingTypeProperty);
    if (!value.isValid()) return std::nullopt;
    switch (value.toInt()) {
    case static_cast<int>(CaptureSharingType::none): return CaptureSharingType::none;
    case static_cast<int>(CaptureSharingType::readOnly): return CaptureSharingType::readOnly;
    default: return std::nullopt;
    }
}

std::vector<WId> pickableOwnWindowIDs(const QWindowList& windows)
{
    std::vector<WId> ids;
    for (const QWindow* window : windows) {
        if (!window || !window->isVisible() || isMarked(*window)) continue;
        if (sharingType(*window) == CaptureSharingType::none) continue;
        const WId id = window->winId();
        if (id < 1 || id > std::numeric_limits<quint32>::max()) continue;
        ids.push_back(id);
    }
    return ids;
}

} // namespace tulvo::CaptureChromeWindow
