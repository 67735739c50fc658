#pragma once

// The system permissions the features need: what each one is for, whether it is granted, how to
// ask for it, and which of them a build lists.
//
// Whether a permission is granted, and how to ask for it, is the desktop's to answer: the
// application makes one SystemPermissions over its desktop's implementation and hands it to whoever
// asks. Without an implementation nothing counts as granted and no permission has a settings page.
// The members are used on the main thread; every answer is computed anew on each call.

#include "platform/SystemPermissionPlatform.h"
#include "product/BuildTarget.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;

class SystemPermissions {
public:
    // Over the desktop's answers; none (null) grants nothing and offers no settings page.
    explicit SystemPermissions(std::shared_ptr<SystemPermissionPlatform> platform);

    // One permission with its grant state when it was read.
    struct Row {
        TulvoSystemPermission permission = TulvoSystemPermission::accessibility;
        bool isGranted = false;

        QString id() const { return rawName(permission); }
        bool operator==(const Row&) const = default;
    };

    // Every permission, in order.
    static const std::array<TulvoSystemPermission, 5>& allCases();

    // The permissions a build lists: none in Dravo, all in the direct channel, and in the sandboxed
    // channel only screen recording, microphone and camera.
    static std::vector<TulvoSystemPermission> visible(const BuildTarget& target = BuildTarget::current());
    // Every listed permission with its grant state now, in order.
    std::vector<Row> snapshot(const BuildTarget& target = BuildTarget::current()) const;

    bool isGranted(TulvoSystemPermission permission) const;
    bool hasFullDiskAccess() const;
    // What keeps the ability from working on this desktop whatever is granted; none where nothing does.
    std::optional<PermissionObstacle> obstacle(TulvoSystemPermission permission) const;
    // Why the obstacle stands and what the user can do about it.
    static QString obstacleText(PermissionObstacle obstacle, const Localizer& texts);
    // The desktop's answers these are read from; null when there are none.
    SystemPermissionPlatform* platform() const { return m_platform.get(); }

    // Texts, from `texts` ("{appName}" becomes the product's name).
    static QString title(TulvoSystemPermission permission, const Localizer& texts);
    static QString usageDescription(TulvoSystemPermission permission, const Localizer& texts);
    static QString settingsPaneName(TulvoSystemPermission permission, const Localizer& texts);
    // The features that need the permission, one per line of its features text, trimmed, without
    // empty lines; accessibility adds text expansion where the build has it.
    static QStringList featureList(TulvoSystemPermission permission, const Localizer& texts,
                                   const BuildTarget& target = BuildTarget::current());
    // The same with the texts of the keys from `text`.
    static QStringList featureList(TulvoSystemPermission permission, const BuildTarget& target,
                                   const std::function<QString(const QString& key)>& text);

    static QString iconName(TulvoSystemPermission permission);
    static bool isOptional(TulvoSystemPermission permission);
    static bool requiresRelaunch(TulvoSystemPermission permission);
    static QString id(TulvoSystemPermission permission) { return rawName(permission); }

    // Whether the desktop has a settings page for the permission: without one there is nothing to
    // open, and no button offers it.
    bool canOpenSettings(TulvoSystemPermission permission) const;
    // Opens the permission's settings page; nothing when the desktop has none.
    void openSettings(TulvoSystemPermission permission) const;
    // Shows the desktop's prompts for the permission, where it has them, and opens its settings
    // page at once, whatever the current state; waits for nothing.
    void requestAccessAndOpenSettings(TulvoSystemPermission permission) const;

private:
    const std::shared_ptr<SystemPermissionPlatform> m_platform;
};

} // namespace tulvo
