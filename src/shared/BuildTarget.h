#pragma once

// Which product and distribution channel this process is, and what follows from it: the product's
// name and identifier, and whether user files are reached through bookmarks.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tulvo {

enum class BuildProduct { tulvo, zembra, dravo };
enum class BuildChannel { direct, appStore };

QString rawName(BuildProduct product);
QString rawName(BuildChannel channel);
std::optional<BuildProduct> buildProductFromRaw(QStringView raw);
std::optional<BuildChannel> buildChannelFromRaw(QStringView raw);

struct BuildTarget {
    BuildProduct product = BuildProduct::tulvo;
    BuildChannel channel = BuildChannel::direct;

    bool operator==(const BuildTarget&) const = default;

    // The Linux build is distributed directly; the store channel exists for the shared logic and
    // its tests.
    static constexpr BuildChannel compiledChannel = BuildChannel::direct;

    static constexpr auto mainBundleIdentifier = u"app.tulvo";
    // Both lie under the main identifier, so they are tested before it.
    static constexpr auto zembraBundleIDPrefix = u"app.tulvo.zembra";
    static constexpr auto dravoBundleIDPrefix = u"app.tulvo.dravo";

    static const BuildTarget tulvoDirect;
    static const BuildTarget tulvoAppStore;
    static const BuildTarget zembraDirect;
    static const BuildTarget zembraAppStore;
    static const BuildTarget dravoDirect;
    static const BuildTarget dravoAppStore;
    // In product order, each product's direct channel first.
    static const std::array<BuildTarget, 6>& all();

    // This process: the product of the running application's identifier in the compiled channel.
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

    // Files outside the program's own folders are opened through stored bookmarks.
    bool needsSecurityScopedFileAccess() const { return channel == BuildChannel::appStore; }
    // Pasting posts the paste key to the application in front; without it a paste only copies.
    bool postEventPasteEnabled() const
    {
        return product == BuildProduct::tulvo && channel == BuildChannel::direct;
    }
    // Abbreviations expand as the user types.
    bool textExpansionEnabled() const
    {
        return product == BuildProduct::tulvo && channel == BuildChannel::direct;
    }
};

} // namespace tulvo
