#include "shared/BuildTarget.h"

namespace tulvo {

QString rawName(BuildProduct product)
{
    switch (product) {
    case BuildProduct::tulvo: return QStringLiteral("tulvo");
    case BuildProduct::zembra: return QStringLiteral("zembra");
    case BuildProduct::dravo: return QStringLiteral("dravo");
    }
    return {};
}

QString rawName(BuildChannel channel)
{
    switch (channel) {
    case BuildChannel::direct: return QStringLiteral("direct");
    case BuildChannel::appStore: return QStringLiteral("appStore");
    }
    return {};
}

std::optional<BuildProduct> buildProductFromRaw(QStringView raw)
{
    if (raw == u"tulvo") return BuildProduct::tulvo;
    if (raw == u"zembra") return BuildProduct::zembra;
    if (raw == u"dravo") return BuildProduct::dravo;
    return std::nullopt;
}

std::optional<BuildChannel> buildChannelFromRaw(QStringView raw)
{
    if (raw == u"direct") return BuildChannel::direct;
    if (raw == u"appStore") return BuildChannel::appStore;
    return std::nullopt;
}

const BuildTarget BuildTarget::tulvoDirect{BuildProduct::tulvo, BuildChannel::direct};
const BuildTarget BuildTarget::tulvoAppStore{BuildProduct::tulvo, BuildChannel::appStore};
const BuildTarget BuildTarget::zembraDirect{BuildProduct::zembra, BuildChannel::direct};
const BuildTarget BuildTarget::zembraAppStore{BuildProduct::zembra, BuildChannel::appStore};
const BuildTarget BuildTarget::dravoDirect{BuildProduct::dravo, BuildChannel::direct};
const BuildTarget BuildTarget::dravoAppStore{BuildProduct::dravo, BuildChannel::appStore};

const std::array<BuildTarget, 6>& BuildTarget::all()
{
    static const std::array<BuildTarget, 6> targets{tulvoDirect,    tulvoAppStore, zembraDirect,
                                                    zembraAppStore, dravoDirect,   dravoAppStore};
    return targets;
}

const BuildTarget& BuildTarget::current()
{
    // The running application's identifier is compiled in; there is no bundle to read it from.
    static const BuildTarget target{productForBundleIdentifier(QString::fromUtf16(mainBundleIdentifier)),
                                    compiledChannel};
    return target;
}

BuildProduct BuildTarget::productForBundleIdentifier(const std::optional<QString>& bundleIdentifier)
{
    if (!bundleIdentifier) return BuildProduct::tulvo;
    if (bundleIdentifier->startsWith(QStringView(zembraBundleIDPrefix))) return BuildProduct::zembra;
    if (bundleIdentifier->startsWith(QStringView(dravoBundleIDPrefix))) return BuildProduct::dravo;
    return BuildProduct::tulvo;
}

QString BuildTarget::name() const
{
    return rawName(product) + u'-' + rawName(channel);
}

QString BuildTarget::displayName() const
{
    switch (product) {
    case BuildProduct::tulvo: return QStringLiteral("Tulvo");
    case BuildProduct::zembra: return QStringLiteral("Zembra");
    case BuildProduct::dravo: return QStringLiteral("Dravo");
    }
    return {};
}

QString BuildTarget::bundleIdentifier() const
{
    switch (product) {
    case BuildProduct::tulvo: return QString::fromUtf16(mainBundleIdentifier);
    case BuildProduct::zembra: return QString::fromUtf16(zembraBundleIDPrefix);
    case BuildProduct::dravo: return QString::fromUtf16(dravoBundleIDPrefix);
    }
    return {};
}

} // namespace tulvo
