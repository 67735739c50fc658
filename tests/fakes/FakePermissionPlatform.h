#pragma once

// The desktop's permission answers for tests.

#include "platform/SystemPermissionPlatform.h"

#include <QStringList>
#include <QUrl>

#include <map>
#include <optional>

namespace tulvo {

// Answers as told and records every prompt and every settings page opened, in order.
class FakePermissionPlatform final : public SystemPermissionPlatform {
public:
    bool canPostSyntheticInput() override { return syntheticInput; }
    bool isTrustedAccessibilityClient() override { return trustedClient; }
    bool hasScreenCaptureAccess() override { return screenCapture; }
    bool isCaptureDeviceAuthorized(CaptureDeviceKind kind) override
    {
        return kind == CaptureDeviceKind::audio ? microphone : camera;
    }
    bool hasFullDiskAccess() override { return fullDisk; }

    void requestAccessibilityTrust() override { calls.push_back(QStringLiteral("trust")); }
    void requestSyntheticInputAccess() override { calls.push_back(QStringLiteral("syntheticInput")); }
    void requestScreenCaptureAccess() override { calls.push_back(QStringLiteral("screenCapture")); }
    void requestCaptureDeviceAccess(CaptureDeviceKind kind) override
    {
        calls.push_back(kind == CaptureDeviceKind::audio ? QStringLiteral("device:audio")
                                                         : QStringLiteral("device:video"));
    }
    std::optional<QUrl> settingsAddress(TulvoSystemPermission permission) override
    {
        if (const auto it = addresses.find(permission); it != addresses.end()) return it->second;
        return std::nullopt;
    }
    void openSettingsAddress(const QUrl& address) override
    {
        calls.push_back(QStringLiteral("open:") + address.toString());
    }
    std::optional<PermissionObstacle> obstacle(TulvoSystemPermission permission) override
    {
        if (const auto it = obstacles.find(permission); it != obstacles.end()) return it->second;
        return std::nullopt;
    }

    bool syntheticInput = false;
    bool trustedClient = false;
    bool screenCapture = false;
    bool microphone = false;
    bool camera = false;
    bool fullDisk = false;
    std::map<TulvoSystemPermission, QUrl> addresses;
    std::map<TulvoSystemPermission, PermissionObstacle> obstacles;
    QStringList calls;
};

} // namespace tulvo
