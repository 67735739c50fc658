#pragma once

// Which product and distribution channel this process is, and what follows from it: the product's
// name, identifier and web addresses, and every feature that only some builds offer.

#include "core/NameTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <array>
#include <cstddef>
#include <optional>

namespace tulvo {

enum class BuildProduct { tulvo, zembra, dravo };
enum class BuildChannel { direct, appStore };

inline constexpr auto kBuildProductNames = makeNameTable<BuildProduct>({
    {BuildProduct::tulvo, u"tulvo"},
    {BuildProduct::zembra, u"zembra"},
    {BuildProduct::dravo, u"dravo"},
});
constexpr const auto& nameTable(std::type_identity<BuildProduct>)
{
    return kBuildProductNames;
}

inline constexpr auto kBuildChannelNames = makeNameTable<BuildChannel>({
    {BuildChannel::direct, u"direct"},
    {BuildChannel::appStore, u"appStore"},
});
constexpr const auto& nameTable(std::type_identity<BuildChannel>)
{
    return kBuildChannelNames;
}

struct BuildTarget {
    BuildProduct product = BuildProduct::tulvo;
    BuildChannel channel = BuildChannel::direct;

    bool operator==(const BuildTarget&) const = default;

    // The channel this program was built for (the build's TULVO_CHANNEL). The Linux build is
    // distributed directly; the store channel exists for the shared logic and its tests.
    static const BuildChannel compiledChannel;

    static constexpr auto mainBundleIdentifier = u"app.tulvo";
    // Both lie under the main identifier, so they are tested before it.
    static constexpr auto zembraBundleIDPrefix = u"app.tulvo.zembra";
    static constexpr auto dravoBundleIDPrefix = u"app.tulvo.dravo";
    // The identifiers of the products other than the main one: Zembra's, then Dravo's.
    static const QStringList& nonTulvoBundleIDPrefixes();

    static const BuildTarget tulvoDirect;
    static const BuildTarget tulvoAppStore;
    static const BuildTarget zembraDirect;
    static const BuildTarget zembraAppStore;
    static const BuildTarget dravoDirect;
    static const BuildTarget dravoAppStore;
    // In product order, each product's direct channel first.
    static const std::array<BuildTarget, 6>& all();

    // This process: the product of the identifier of the product it was built as (the build's
    // TULVO_PRODUCT), in the compiled channel.
    static const BuildTarget& current();

    // Plain prefix tests, siblings first; no identifier is the main product.
    static BuildProduct productForBundleIdentifier(const std::optional<QString>& bundleIdentifier);

    // "<product>-<channel>", for diagnostics.
    QString name() const;
    // "Tulvo", "Zembra" or "Dravo".
    QString displayName() const;
    // The name of the product's folder of captures.
    QString captureFolderName() const { return displayName(); }
    QString bundleIdentifier() const;
    // The product's website.
    QUrl websiteURL() const;
    // The privacy policy on the product's website, one page per channel.
    QUrl privacyPolicyURL() const;

    // The clipboard history: capture of copies, the history panel and what is built on it.
    bool clipboardHistoryEnabled() const { return product == BuildProduct::tulvo; }
    // Synchronisation of the history between the user's computers.
    bool historySyncEnabled() const { return product == BuildProduct::tulvo; }
    // The cloud translation providers.
    bool translationCloudProvidersEnabled() const { return product == BuildProduct::tulvo; }
    // The accent-colour setting.
    bool accentColorSettingEnabled() const { return product == BuildProduct::tulvo; }
    // The shelf of recent captures.
    bool recentCapturesShelfEnabled() const { return product == BuildProduct::zembra; }
    // Restoring the pinned stickers.
    bool stickerBoardRestoreEnabled() const { return product == BuildProduct::dravo; }
    // The list of system permissions in the settings.
    bool systemPermissionsListed() const { return product != BuildProduct::dravo; }
    // The paste queue.
    bool pasteQueueEnabled() const { return isTulvoDirect(); }
    // Pasting posts the paste key to the application in front; without it a paste only copies.
    bool postEventPasteEnabled() const { return isTulvoDirect(); }
    // Abbreviations expand as the user types.
    bool textExpansionEnabled() const { return isTulvoDirect(); }
    // The default of the launch-at-login setting.
    bool launchesAtLoginByDefault() const
    {
        return channel == BuildChannel::direct && product != BuildProduct::dravo;
    }
    // Files outside the program's own folders are opened through stored bookmarks.
    bool needsSecurityScopedFileAccess() const { return channel == BuildChannel::appStore; }
    // Links to the product website.
    bool websiteLinkEnabled() const { return channel == BuildChannel::direct; }
    // Automatic scrolling in scrolling capture.
    bool autoScrollCaptureEnabled() const { return channel == BuildChannel::direct; }
    // System-wide keyboard monitoring, such as modifier double-taps.
    bool globalKeyboardMonitoringEnabled() const { return channel == BuildChannel::direct; }
    // Detection of interface elements when selecting a capture region.
    bool axElementDetectionEnabled() const { return channel == BuildChannel::direct; }
    // The display of pressed keys in screen recordings.
    bool recordingKeyPillEnabled() const { return channel == BuildChannel::direct; }
    // The full-disk-access entry among the permissions.
    bool fullDiskAccessRelevant() const { return channel == BuildChannel::direct; }
    // The accessibility entry among the permissions.
    bool accessibilityPermissionOffered() const { return channel == BuildChannel::direct; }
    // The built-in software updater.
    bool updaterEnabled() const { return channel == BuildChannel::direct; }

private:
    bool isTulvoDirect() const { return product == BuildProduct::tulvo && channel == BuildChannel::direct; }
};

// Combines the raw values of product and channel.
std::size_t qHash(const BuildTarget& target, std::size_t seed = 0);

} // namespace tulvo

template <> struct std::hash<tulvo::BuildTarget> {
    std::size_t operator()(const tulvo::BuildTarget& target) const noexcept { return tulvo::qHash(target); }
};
