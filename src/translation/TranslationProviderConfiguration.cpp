#include "translation/TranslationProviderConfiguration.h"

#include <QJsonValue>
#include <QUrl>

#include <algorithm>
#include <set>

namespace tulvo {

namespace provider_configuration_detail {

// Texts compare as Unicode text: canonically equivalent forms are equal.
bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Whether `host` (as QUrl gives it: lower case, IPv4 in dotted form, IPv6 without brackets) is this
// machine: localhost, 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString& host)
{
    if (host == u"localhost" || host == u"::1") return true;
    const QStringList octets = host.split(u'.');
    if (octets.size() != 4) return false;
    for (const QString& octet : octets) {
        bool ok = false;
        const int value = octet.toInt(&ok);
        if (!ok || value < 0 || value > 255) return false;
    }
    return octets.first() == u"127";
}

DecodingError keyNotFound(const char* key)
{
    return {
        DecodingError::Kind::keyNotFound, {}, std::string("No value associated with key \"") + key + "\"."};
}

DecodingError typeMismatch(const char* key, const char* expected)
{
    return {DecodingError::Kind::typeMismatch,
            {key},
            std::string("Expected to decode ") + expected + " but found another type instead."};
}

Decoded<QString> requireString(const QJsonObject& object, const char* key)
{
    const auto found = object.constFind(QLatin1StringView(key));
    if (found == object.constEnd()) return std::unexpected(keyNotFound(key));
    if (!found->isString()) return std::unexpected(typeMismatch(key, "String"));
    return found->toString();
}

Decoded<bool> requireBool(const QJsonObject& object, const char* key)
{
    const auto found = object.constFind(QLatin1StringView(key));
    if (found == object.constEnd()) return std::unexpected(keyNotFound(key));
    if (!found->isBool()) return std::unexpected(typeMismatch(key, "Bool"));
    return found->toBool();
}

// The services' public API roots.
inline constexpr auto kOpenAIBaseURL = u"https://api.openai.com/v1";
inline constexpr auto kDeepSeekBaseURL = u"https://api.deepseek.com/v1";
inline constexpr auto kAnthropicBaseURL = u"https://api.anthropic.com/v1";

} // namespace provider_configuration_detail

QString localizationKey(EndpointProblem problem)
{
    return QStringLiteral("translate.endpoint.") + rawName(problem);
}

std::optional<EndpointProblem> endpointProblem(const QString& endpoint)
{
    const QString text = endpoint.trimmed();
    if (text.isEmpty()) return EndpointProblem::missing;
    // The engine puts "https://" before a text without a scheme; a saved endpoint says what it means.
    if (!text.contains(u"://")) return EndpointProblem::malformed;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return EndpointProblem::malformed;
    const QString scheme = url.scheme();
    if (scheme != u"https" && scheme != u"http") return EndpointProblem::unsupportedScheme;
    if (!url.userInfo().isEmpty()) return EndpointProblem::userInfo;
    if (scheme == u"http" && !provider_configuration_detail::isLoopbackHost(url.host()))
        return EndpointProblem::cleartext;
    return std::nullopt;
}

TranslationProviderConfiguration
TranslationProviderConfiguration::make(QString id, QString name, Kind kind, QString endpoint, QString model,
                                       bool usesFreePlanHost, std::optional<QString> keychainAccount)
{
    QString account = keychainAccount ? std::move(*keychainAccount) : id;
    return {std::move(id),    std::move(name),   kind, std::move(endpoint), std::move(model),
            usesFreePlanHost, std::move(account)};
}

TranslationProviderConfiguration TranslationProviderConfiguration::onDevice()
{
    const QString id = onDeviceID.toString();
    return {id, QString(), Kind::onDevice, QString(), QString(), true, id};
}

QString
TranslationProviderConfiguration::displayName(const std::function<QString(const QString&)>& localized) const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? localized(titleKey(kind)) : trimmed;
}

bool TranslationProviderConfiguration::isComplete() const
{
    if (!needsEndpointAndModel(kind)) return true;
    return !endpoint.trimmed().isEmpty() && !model.trimmed().isEmpty();
}

std::optional<EndpointProblem> TranslationProviderConfiguration::endpointProblem() const
{
    if (!needsEndpointAndModel(kind)) return std::nullopt;
    return tulvo::endpointProblem(endpoint);
}

QJsonObject TranslationProviderConfiguration::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), rawName(kind)},
        {QStringLiteral("endpoint"), endpoint},
        {QStringLiteral("model"), model},
        {QStringLiteral("deepLUsesFreeAPI"), usesFreePlanHost},
        {QStringLiteral("keychainAccount"), keychainAccount},
    };
}

Decoded<TranslationProviderConfiguration>
TranslationProviderConfiguration::fromJson(const QJsonObject& object)
{
    auto id = provider_configuration_detail::requireString(object, "id");
    if (!id) return std::unexpected(id.error());
    auto name = provider_configuration_detail::requireString(object, "name");
    if (!name) return std::unexpected(name.error());
    auto kindName = provider_configuration_detail::requireString(object, "kind");
    if (!kindName) return std::unexpected(kindName.error());
    const auto kindValue = fromRaw<Kind>(*kindName);
    if (!kindValue)
        return std::unexpected(
            DecodingError{DecodingError::Kind::dataCorrupted,
                          {"kind"},
                          "Cannot initialize Kind from invalid String value " + kindName->toStdString()});
    auto endpoint = provider_configuration_detail::requireString(object, "endpoint");
    if (!endpoint) return std::unexpected(endpoint.error());
    auto model = provider_configuration_detail::requireString(object, "model");
    if (!model) return std::unexpected(model.error());
    auto freePlan = provider_configuration_detail::requireBool(object, "deepLUsesFreeAPI");
    if (!freePlan) return std::unexpected(freePlan.error());
    auto account = provider_configuration_detail::requireString(object, "keychainAccount");
    if (!account) return std::unexpected(account.error());
    return TranslationProviderConfiguration{std::move(*id),       std::move(*name),  *kindValue,
                                            std::move(*endpoint), std::move(*model), *freePlan,
                                            std::move(*account)};
}

bool TranslationProviderConfiguration::operator==(const TranslationProviderConfiguration& other) const
{
    return provider_configuration_detail::sameText(id, other.id) &&
           provider_configuration_detail::sameText(name, other.name) && kind == other.kind &&
           provider_configuration_detail::sameText(endpoint, other.endpoint) &&
           provider_configuration_detail::sameText(model, other.model) &&
           usesFreePlanHost == other.usesFreePlanHost &&
           provider_configuration_detail::sameText(keychainAccount, other.keychainAccount);
}

QString titleKey(TranslationProviderKind kind)
{
    switch (kind) {
    case TranslationProviderKind::onDevice: return QStringLiteral("translate.kind.apple");
    case TranslationProviderKind::chatCompletions: return QStringLiteral("translate.kind.openai");
    case TranslationProviderKind::messagesAPI: return QStringLiteral("translate.kind.anthropic");
    case TranslationProviderKind::documentTranslation: return QStringLiteral("translate.kind.deepl");
    }
    return {};
}

bool needsKey(TranslationProviderKind kind)
{
    return kind != TranslationProviderKind::onDevice;
}

bool needsEndpointAndModel(TranslationProviderKind kind)
{
    return kind == TranslationProviderKind::chatCompletions || kind == TranslationProviderKind::messagesAPI;
}

QString displayName(TranslationProviderTemplate providerTemplate)
{
    switch (providerTemplate) {
    case TranslationProviderTemplate::openAI: return QStringLiteral("OpenAI");
    case TranslationProviderTemplate::deepSeek: return QStringLiteral("DeepSeek");
    case TranslationProviderTemplate::claude: return QStringLiteral("Claude");
    case TranslationProviderTemplate::deepL: return QStringLiteral("DeepL");
    case TranslationProviderTemplate::customChatCompletions: return QString();
    }
    return {};
}

std::optional<QString> titleKey(TranslationProviderTemplate providerTemplate)
{
    if (providerTemplate == TranslationProviderTemplate::customChatCompletions)
        return QStringLiteral("translate.provider.custom");
    return std::nullopt;
}

TranslationProviderConfiguration makeConfiguration(TranslationProviderTemplate providerTemplate,
                                                   const QString& id)
{
    using Kind = TranslationProviderKind;
    const auto make = [&](Kind kind, QStringView endpoint, QStringView model) {
        return TranslationProviderConfiguration{
            id, displayName(providerTemplate), kind, endpoint.toString(), model.toString(), true, id};
    };
    switch (providerTemplate) {
    case TranslationProviderTemplate::openAI:
        return make(Kind::chatCompletions, provider_configuration_detail::kOpenAIBaseURL, u"gpt-4o-mini");
    case TranslationProviderTemplate::deepSeek:
        return make(Kind::chatCompletions, provider_configuration_detail::kDeepSeekBaseURL, u"deepseek-chat");
    case TranslationProviderTemplate::claude:
        return make(Kind::messagesAPI, provider_configuration_detail::kAnthropicBaseURL,
                    u"claude-haiku-4-5-20251001");
    case TranslationProviderTemplate::deepL: return make(Kind::documentTranslation, {}, {});
    case TranslationProviderTemplate::customChatCompletions: return make(Kind::chatCompletions, {}, {});
    }
    return make(Kind::chatCompletions, {}, {});
}

namespace TranslationProviderList {

List normalized(const List& list)
{
    const QString onDeviceID = TranslationProviderConfiguration::onDeviceID.toString();
    std::set<QString> seen;
    List result;
    for (const TranslationProviderConfiguration& entry : list) {
        const QString key = entry.isOnDevice() ? onDeviceID : entry.id;
        if (!seen.insert(key).second) continue;
        result.push_back(key == onDeviceID ? TranslationProviderConfiguration::onDevice() : entry);
    }
    if (!seen.contains(onDeviceID))
        result.insert(result.begin(), TranslationProviderConfiguration::onDevice());
    return result;
}

List applyingLegacyDefault(const List& list, const std::optional<QString>& selected)
{
    if (!selected) return list;
    const auto found = std::ranges::find_if(list, [&](const auto& entry) { return entry.id == *selected; });
    if (found == list.end()) return list;
    List result = list;
    const auto index = found - list.begin();
    std::rotate(result.begin(), result.begin() + index, result.begin() + index + 1);
    return result;
}

List moved(const List& list, qsizetype from, qsizetype to)
{
    const auto count = static_cast<qsizetype>(list.size());
    if (from < 0 || from >= count) return list;
    List result = list;
    TranslationProviderConfiguration entry = std::move(result[static_cast<size_t>(from)]);
    result.erase(result.begin() + from);
    const qsizetype target = std::clamp<qsizetype>(to, 0, count - 1);
    result.insert(result.begin() + target, std::move(entry));
    return result;
}

QString freshID(TranslationProviderTemplate providerTemplate, const List& existing)
{
    const auto taken = [&](const QString& id) {
        return std::ranges::any_of(existing, [&](const auto& entry) { return entry.id == id; });
    };
    const QString base = rawName(providerTemplate);
    if (!taken(base)) return base;
    for (int n = 2;; ++n) {
        QString candidate = base + u'-' + QString::number(n);
        if (!taken(candidate)) return candidate;
    }
}

TranslationProviderConfiguration resolve(const std::optional<QString>& selected, const List& list)
{
    if (list.empty()) return TranslationProviderConfiguration::onDevice();
    if (selected) {
        const auto found =
            std::ranges::find_if(list, [&](const auto& entry) { return entry.id == *selected; });
        if (found != list.end()) return *found;
    }
    return list.front();
}

} // namespace TranslationProviderList

TranslationCardLayout toggled(TranslationCardLayout layout)
{
    return layout == TranslationCardLayout::vertical ? TranslationCardLayout::horizontal
                                                     : TranslationCardLayout::vertical;
}

QString switchSymbol(TranslationCardLayout layout)
{
    return layout == TranslationCardLayout::vertical ? QStringLiteral("rectangle.split.2x1")
                                                     : QStringLiteral("rectangle.split.1x2");
}

QString switchTooltipKey(TranslationCardLayout layout)
{
    return QStringLiteral("translate.card.layout.") + rawName(toggled(layout));
}

} // namespace tulvo
