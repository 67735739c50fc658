#include "product/BuildTarget.h"

#include <QHashFunctions>

#include <string_view>

#ifndef TULVO_PRODUCT_RAW
#error "TULVO_PRODUCT_RAW names the product this build is (tulvo, zembra or dravo)"
#endif
#ifndef TULVO_CHANNEL_RAW
#error "TULVO_CHANNEL_RAW names the channel this build is distributed in (direct or appStore)"
#endif

namespace tulvo {

namespace build_target_detail {

constexpr std::string_view kCompiledProduct = TULVO_PRODUCT_RAW;
constexpr std::string_view kCompiledChannel = TULVO_CHANNEL_RAW;
static_assert(kCompiledProduct == "tulvo" || kCompiledProduct == "zembra" || kCompiledProduct == "dravo",
              "TULVO_PRODUCT must be tulvo, zembra or dravo");
static_assert(kCompiledChannel == "direct" || kCompiledChannel == "appStore",
              "TULVO_CHANNEL must be direct or appStore");

constexpr BuildProduct compiledProduct()
{
    if (kCompiledProduct == "zembra") return BuildProduct::zembra;
    if (kCompiledProduct == "dravo") return BuildProduct::dravo;
    return BuildProduct::tulvo;
}

constexpr BuildChannel compiledChannel()
{
    return kCompiledChannel == "appStore" ? BuildChannel::appStore : BuildChannel::direct;
}

} // namespace build_target_detail

// Constant-initialized, so it holds before any other static object asks for the current target.
constinit const BuildChannel BuildTarget::compiledChannel = build_target_detail::compiledChannel();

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

const QStringList& BuildTarget::nonTulvoBundleIDPrefixes()
{
    static const QStringList prefixes{QString::fromUtf16(zembraBundleIDPrefix),
                                      QString::fromUtf16(dravoBundleIDPrefix)};
    return prefixes;
}

const BuildTarget& BuildTarget::current()
{
    // There is no bundle to read an identifier from: the process is the product it was built as.
    static const BuildTarget target{build_target_detail::compiledProduct(), compiledChannel};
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

QUrl BuildTarget::websiteURL() const
{
    switch (product) {
    case BuildProduct::tulvo: return QUrl(QStringLiteral("https://tulvo.app"));
    case BuildProduct::zembra: return QUrl(QStringLiteral("https://zembra.app"));
    case BuildProduct::dravo: return QUrl(QStringLiteral("https://dravo.app"));
    }
    return {};
}

QUrl BuildTarget::privacyPolicyURL() const
{
    QUrl url = websiteURL();
    url.setPath(channel == BuildChannel::appStore ? QStringLiteral("/app-store-privacy")
                                                  : QStringLiteral("/privacy"));
    return url;
}

std::size_t qHash(const BuildTarget& target, std::size_t seed)
{
    return qHashMulti(seed, rawName(target.product), rawName(target.channel));
}

} // namespace tulvo
