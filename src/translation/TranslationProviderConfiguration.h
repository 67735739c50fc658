#pragma once

// One translation engine the user has configured: the built-in on-device engine or a cloud service
// speaking one of three protocols (chat completions, the messages API, the document translation API
// v2). A plain value with its stored JSON form; the list of engines, the keys and the engines
// themselves live elsewhere.
//
// Also here: the templates the settings page adds engines from, the operations on the ordered engine
// list and the two layouts of the translation card.

#include "core/DecodingError.h"
#include "core/NameTable.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// Why an endpoint cannot be saved. Each has a localization key (`localizationKey`) that says so.
enum class EndpointProblem {
    // Nothing but blanks.
    missing,
    // Not an absolute URL with a scheme and a host.
    malformed,
    // A scheme other than https (and http to this machine).
    unsupportedScheme,
    // http to another machine: the API key would travel in clear text.
    cleartext,
    // A user name or password before the host ("https://api.example.com@other.host").
    userInfo,
};

inline constexpr auto kEndpointProblemNames =
    makeNameTable<EndpointProblem>({{EndpointProblem::missing, u"missing"},
                                    {EndpointProblem::malformed, u"malformed"},
                                    {EndpointProblem::unsupportedScheme, u"unsupportedScheme"},
                                    {EndpointProblem::cleartext, u"cleartext"},
                                    {EndpointProblem::userInfo, u"userInfo"}});
constexpr const auto& nameTable(std::type_identity<EndpointProblem>)
{
    return kEndpointProblemNames;
}

// "translate.endpoint.<problem>".
QString localizationKey(EndpointProblem problem);

// The check of an endpoint the user typed, as the cloud engine will use it (blanks around it do not
// count): an absolute https URL with a host and no user information; http only to this machine
// (localhost, 127.0.0.0/8, ::1). None when it can be saved.
std::optional<EndpointProblem> endpointProblem(const QString& endpoint);

struct TranslationProviderConfiguration {
    enum class Kind {
        onDevice,
        // A server speaking the chat-completions protocol.
        chatCompletions,
        // A server speaking the messages API.
        messagesAPI,
        // The document translation API v2, on its pro or free-plan host.
        documentTranslation,
    };

    // The id of the built-in on-device engine.
    static constexpr QStringView onDeviceID = u"apple";

    // Stable identity in the list; "apple" is the on-device engine's.
    QString id;
    // The user's name for the engine; may be empty.
    QString name;
    Kind kind = Kind::onDevice;
    // Base URL of a chat-completions or messages API service; empty for the others.
    QString endpoint;
    // Model sent to a chat-completions or messages API service; empty for the others.
    QString model;
    // Document translation only: the free-plan host rather than the pro one.
    bool usesFreePlanHost = true;
    // The account the engine's API key is kept under.
    QString keychainAccount;

    // An account of none is the id.
    static TranslationProviderConfiguration make(QString id, QString name, Kind kind, QString endpoint,
                                                 QString model, bool usesFreePlanHost,
                                                 std::optional<QString> keychainAccount = std::nullopt);

    // The built-in on-device engine: id and account "apple", nothing else set.
    static TranslationProviderConfiguration onDevice();

    bool isOnDevice() const { return kind == Kind::onDevice; }

    // The name without blanks around it, else the kind's title in the user's words.
    QString displayName(const std::function<QString(const QString&)>& localized) const;

    // The on-device and document translation kinds always are; the other two need an endpoint and a
    // model that are not blank. The API key does not count.
    bool isComplete() const;

    // The endpoint check of the settings page for the kinds that use an endpoint; none for the others.
    std::optional<EndpointProblem> endpointProblem() const;

    // Seven members, all written: "id", "name", "kind", "endpoint", "model", "deepLUsesFreeAPI",
    // "keychainAccount".
    QJsonObject toJson() const;
    // Every one of the seven members is required with its type; others are ignored.
    static Decoded<TranslationProviderConfiguration> fromJson(const QJsonObject& object);

    // All seven fields, texts by canonical equivalence.
    bool operator==(const TranslationProviderConfiguration& other) const;
};

using TranslationProviderKind = TranslationProviderConfiguration::Kind;

inline constexpr auto kTranslationProviderKindNames =
    makeNameTable<TranslationProviderKind>({{TranslationProviderKind::onDevice, u"appleOnDevice"},
                                            {TranslationProviderKind::chatCompletions, u"openAICompatible"},
                                            {TranslationProviderKind::messagesAPI, u"anthropic"},
                                            {TranslationProviderKind::documentTranslation, u"deepL"}});
constexpr const auto& nameTable(std::type_identity<TranslationProviderKind>)
{
    return kTranslationProviderKindNames;
}

// The localization key of the kind's title ("translate.kind.…").
QString titleKey(TranslationProviderKind kind);
// Whether the kind needs an API key at all.
bool needsKey(TranslationProviderKind kind);
// Whether the kind uses the endpoint and model fields.
bool needsEndpointAndModel(TranslationProviderKind kind);

// What the settings page's add menu offers, in this order.
enum class TranslationProviderTemplate { openAI, deepSeek, claude, deepL, customChatCompletions };

inline constexpr auto kTranslationProviderTemplateNames = makeNameTable<TranslationProviderTemplate>(
    {{TranslationProviderTemplate::openAI, u"openAI"},
     {TranslationProviderTemplate::deepSeek, u"deepSeek"},
     {TranslationProviderTemplate::claude, u"claude"},
     {TranslationProviderTemplate::deepL, u"deepL"},
     {TranslationProviderTemplate::customChatCompletions, u"customOpenAICompatible"}});
constexpr const auto& nameTable(std::type_identity<TranslationProviderTemplate>)
{
    return kTranslationProviderTemplateNames;
}

// The service's name; empty for the custom template.
QString displayName(TranslationProviderTemplate providerTemplate);
// Only the custom template has one: "translate.provider.custom".
std::optional<QString> titleKey(TranslationProviderTemplate providerTemplate);
// A new engine from the template under `id` (also its account), on the free-plan host.
TranslationProviderConfiguration makeConfiguration(TranslationProviderTemplate providerTemplate,
                                                   const QString& id);

// Operations on the ordered engine list; the first entry is the default engine.
namespace TranslationProviderList {

using List = std::vector<TranslationProviderConfiguration>;

// Drops repeated ids (the first wins; every on-device entry counts as "apple"), makes the on-device
// entry the built-in one in its place, and puts it first when it was missing.
List normalized(const List& list);
// Moves the first entry with the id `selected` to the front.
List applyingLegacyDefault(const List& list, const std::optional<QString>& selected);
// Moves the entry at `from` to `to` (clamped) of the shortened list; a `from` outside does nothing.
List moved(const List& list, qsizetype from, qsizetype to);
// The template's raw name, else the first of "<name>-2", "<name>-3", … that no entry has.
QString freshID(TranslationProviderTemplate providerTemplate, const List& existing);
// The entry with the id `selected`, else the first; the on-device engine for an empty list.
TranslationProviderConfiguration resolve(const std::optional<QString>& selected, const List& list);

} // namespace TranslationProviderList

// How the translation card arranges its source and translation columns.
enum class TranslationCardLayout { vertical, horizontal };

inline constexpr auto kTranslationCardLayoutNames = makeNameTable<TranslationCardLayout>(
    {{TranslationCardLayout::vertical, u"vertical"}, {TranslationCardLayout::horizontal, u"horizontal"}});
constexpr const auto& nameTable(std::type_identity<TranslationCardLayout>)
{
    return kTranslationCardLayoutNames;
}

// The other layout.
TranslationCardLayout toggled(TranslationCardLayout layout);
// The symbol on the card's layout switch: the layout it switches to.
QString switchSymbol(TranslationCardLayout layout);
// The localization key of that switch's tooltip: the layout it switches to.
QString switchTooltipKey(TranslationCardLayout layout);

} // namespace tulvo
