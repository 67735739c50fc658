// Engine configurations: names, completeness, the endpoint check, the stored JSON form, the
// templates, the operations on the engine list and the card layouts.

#include "translation/TranslationProviderConfiguration.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace tulvo {

namespace provider_configuration_test {

using Kind = TranslationProviderKind;
using List = TranslationProviderList::List;

TranslationProviderConfiguration engine(const QString& id, Kind kind = Kind::chatCompletions,
                                        const QString& name = QString())
{
    return TranslationProviderConfiguration::make(id, name, kind, u"https://api.example.com/v1"_qs, u"m"_qs,
                                                  false);
}

QStringList ids(const List& list)
{
    QStringList result;
    for (const auto& entry : list)
        result << entry.id;
    return result;
}

QString bracketed(const QString& key)
{
    return u'[' + key + u']';
}

} // namespace provider_configuration_test

using namespace provider_configuration_test;

TEST(TranslationProviderConfiguration, KindsKeepTheirStoredNamesAndTraits)
{
    struct Case {
        Kind kind;
        QString raw;
        QString titleKey;
        bool needsKey;
        bool needsEndpointAndModel;
    };
    const Case cases[] = {
        {Kind::onDevice, u"appleOnDevice"_qs, u"translate.kind.apple"_qs, false, false},
        {Kind::chatCompletions, u"openAICompatible"_qs, u"translate.kind.openai"_qs, true, true},
        {Kind::messagesAPI, u"anthropic"_qs, u"translate.kind.anthropic"_qs, true, true},
        {Kind::documentTranslation, u"deepL"_qs, u"translate.kind.deepl"_qs, true, false},
    };
    ASSERT_EQ(allCases<Kind>().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allCases<Kind>()[i], c.kind);
        EXPECT_EQ(rawName(c.kind), c.raw);
        EXPECT_EQ(fromRaw<Kind>(c.raw), c.kind);
        EXPECT_EQ(titleKey(c.kind), c.titleKey);
        EXPECT_EQ(needsKey(c.kind), c.needsKey);
        EXPECT_EQ(needsEndpointAndModel(c.kind), c.needsEndpointAndModel);
    }
}

TEST(TranslationProviderConfiguration, TheOnDeviceEngineIsBuiltIn)
{
    const auto onDevice = TranslationProviderConfiguration::onDevice();
    EXPECT_EQ(onDevice.id, u"apple"_qs);
    EXPECT_EQ(onDevice.keychainAccount, u"apple"_qs);
    EXPECT_TRUE(onDevice.name.isEmpty());
    EXPECT_TRUE(onDevice.endpoint.isEmpty());
    EXPECT_TRUE(onDevice.model.isEmpty());
    EXPECT_TRUE(onDevice.usesFreePlanHost);
    EXPECT_TRUE(onDevice.isOnDevice());
    EXPECT_FALSE(engine(u"x"_qs).isOnDevice());

    // The account falls back to the id only when none is given.
    EXPECT_EQ(engine(u"x"_qs).keychainAccount, u"x"_qs);
    EXPECT_EQ(
        TranslationProviderConfiguration::make(u"x"_qs, {}, Kind::chatCompletions, {}, {}, true, u"acct"_qs)
            .keychainAccount,
        u"acct"_qs);
}

TEST(TranslationProviderConfiguration, DisplayNameFallsBackToTheKindsTitle)
{
    EXPECT_EQ(engine(u"x"_qs, Kind::messagesAPI, u"   "_qs).displayName(bracketed),
              u"[translate.kind.anthropic]"_qs);
    EXPECT_EQ(engine(u"x"_qs, Kind::chatCompletions, u"\n Work \t"_qs).displayName(bracketed), u"Work"_qs);
    EXPECT_EQ(TranslationProviderConfiguration::onDevice().displayName(bracketed),
              u"[translate.kind.apple]"_qs);
}

TEST(TranslationProviderConfiguration, CompletenessNeedsEndpointAndModelOnlyWhereTheyAreUsed)
{
    auto blankEndpoint = engine(u"x"_qs);
    blankEndpoint.endpoint = u"   "_qs;
    EXPECT_FALSE(blankEndpoint.isComplete());
    auto blankModel = engine(u"x"_qs, Kind::messagesAPI);
    blankModel.model = u"\n"_qs;
    EXPECT_FALSE(blankModel.isComplete());
    EXPECT_TRUE(engine(u"x"_qs, Kind::messagesAPI).isComplete());
    EXPECT_TRUE(TranslationProviderConfiguration::make(u"d"_qs, {}, Kind::documentTranslation, {}, {}, true)
                    .isComplete());
    EXPECT_TRUE(TranslationProviderConfiguration::onDevice().isComplete());
}

TEST(TranslationProviderConfiguration, EndpointsMustBeSecureAbsoluteURLs)
{
    struct Case {
        QString endpoint;
        std::optional<EndpointProblem> problem;
    };
    const Case cases[] = {
        {u"https://api.example.com/v1"_qs, std::nullopt},
        {u"  https://api.example.com/v1/ \n"_qs, std::nullopt},
        {u"HTTPS://API.EXAMPLE.COM:8443/v1"_qs, std::nullopt},
        {u"http://127.0.0.1:8080/v1"_qs, std::nullopt},
        {u"http://127.8.9.10/v1"_qs, std::nullopt},
        {u"http://localhost:11434/v1"_qs, std::nullopt},
        {u"http://[::1]:8080/v1"_qs, std::nullopt},
        {QString(), EndpointProblem::missing},
        {u" \t\n"_qs, EndpointProblem::missing},
        // The part before "@" is a user name: the request would go to evil.test.
        {u"https://api.example.com@evil.test"_qs, EndpointProblem::userInfo},
        {u"https://user:secret@api.example.com/v1"_qs, EndpointProblem::userInfo},
        {u"http://api.example.com@127.0.0.1/v1"_qs, EndpointProblem::userInfo},
        {u"http://example.com"_qs, EndpointProblem::cleartext},
        {u"http://128.0.0.1/v1"_qs, EndpointProblem::cleartext},
        {u"http://localhost.example.com/v1"_qs, EndpointProblem::cleartext},
        {u"http://127.0.0.1.example.com/v1"_qs, EndpointProblem::cleartext},
        {u"ftp://api.example.com/v1"_qs, EndpointProblem::unsupportedScheme},
        {u"file:///etc/passwd"_qs, EndpointProblem::malformed},
        {u"/v1/chat/completions"_qs, EndpointProblem::malformed},
        {u"api.example.com/v1"_qs, EndpointProblem::malformed},
        {u"https:///v1"_qs, EndpointProblem::malformed},
        {u"https://api example.com/v1"_qs, EndpointProblem::malformed},
        {u"https://api.example.com/v 1"_qs, EndpointProblem::malformed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endpointProblem(c.endpoint), c.problem) << c.endpoint.toStdString();
        auto configuration = engine(u"x"_qs, Kind::messagesAPI);
        configuration.endpoint = c.endpoint;
        EXPECT_EQ(configuration.endpointProblem(), c.problem) << c.endpoint.toStdString();
    }

    // Kinds without an endpoint have nothing to check.
    auto documents =
        TranslationProviderConfiguration::make(u"d"_qs, {}, Kind::documentTranslation, {}, {}, true);
    EXPECT_EQ(documents.endpointProblem(), std::nullopt);
    EXPECT_EQ(TranslationProviderConfiguration::onDevice().endpointProblem(), std::nullopt);
    EXPECT_EQ(localizationKey(EndpointProblem::cleartext), u"translate.endpoint.cleartext"_qs);
}

TEST(TranslationProviderConfiguration, JsonFormKeepsSevenMembers)
{
    const auto configuration = TranslationProviderConfiguration::make(
        u"deepL-2"_qs, u"Work"_qs, Kind::documentTranslation, QString(), QString(), false, u"acct"_qs);
    const QJsonObject object = configuration.toJson();
    const QJsonObject expected = QJsonDocument::fromJson(R"({"id": "deepL-2", "name": "Work", "kind": "deepL",
        "endpoint": "", "model": "", "deepLUsesFreeAPI": false, "keychainAccount": "acct"})")
                                     .object();
    EXPECT_EQ(object, expected);
    EXPECT_EQ(TranslationProviderConfiguration::fromJson(object), configuration);

    // Unknown members are ignored.
    QJsonObject extra = object;
    extra.insert(u"future"_qs, 3);
    EXPECT_EQ(TranslationProviderConfiguration::fromJson(extra), configuration);

    struct Broken {
        const char* why;
        QString member;
        QJsonValue value; // undefined: removed
        DecodingError::Kind kind;
    };
    const Broken broken[] = {
        {"no account", u"keychainAccount"_qs, QJsonValue(QJsonValue::Undefined),
         DecodingError::Kind::keyNotFound},
        {"no id", u"id"_qs, QJsonValue(QJsonValue::Undefined), DecodingError::Kind::keyNotFound},
        {"unknown kind", u"kind"_qs, u"google"_qs, DecodingError::Kind::dataCorrupted},
        {"kind in other case", u"kind"_qs, u"DeepL"_qs, DecodingError::Kind::dataCorrupted},
        {"flag as text", u"deepLUsesFreeAPI"_qs, u"true"_qs, DecodingError::Kind::typeMismatch},
        {"name as null", u"name"_qs, QJsonValue(QJsonValue::Null), DecodingError::Kind::typeMismatch},
        {"model as number", u"model"_qs, 4, DecodingError::Kind::typeMismatch},
    };
    for (const Broken& b : broken) {
        QJsonObject changed = object;
        if (b.value.isUndefined())
            changed.remove(b.member);
        else
            changed.insert(b.member, b.value);
        const auto decoded = TranslationProviderConfiguration::fromJson(changed);
        ASSERT_FALSE(decoded.has_value()) << b.why;
        EXPECT_EQ(decoded.error().kind, b.kind) << b.why;
    }
}

TEST(TranslationProviderConfiguration, EqualityComparesTextsAsUnicode)
{
    auto composed = engine(u"x"_qs, Kind::chatCompletions, u"Caf\u00e9"_qs);
    auto decomposed = engine(u"x"_qs, Kind::chatCompletions, u"Cafe\u0301"_qs);
    EXPECT_EQ(composed, decomposed);
    decomposed.usesFreePlanHost = true;
    EXPECT_NE(composed, decomposed);
    EXPECT_NE(engine(u"x"_qs), engine(u"y"_qs));
}

TEST(TranslationProviderConfiguration, TemplatesMakeNewEngines)
{
    using Template = TranslationProviderTemplate;
    struct Case {
        Template providerTemplate;
        QString raw;
        QString name;
        Kind kind;
        QString endpoint;
        QString model;
    };
    const Case cases[] = {
        {Template::openAI, u"openAI"_qs, u"OpenAI"_qs, Kind::chatCompletions, u"https://api.openai.com/v1"_qs,
         u"gpt-4o-mini"_qs},
        {Template::deepSeek, u"deepSeek"_qs, u"DeepSeek"_qs, Kind::chatCompletions,
         u"https://api.deepseek.com/v1"_qs, u"deepseek-chat"_qs},
        {Template::claude, u"claude"_qs, u"Claude"_qs, Kind::messagesAPI, u"https://api.anthropic.com/v1"_qs,
         u"claude-haiku-4-5-20251001"_qs},
        {Template::deepL, u"deepL"_qs, u"DeepL"_qs, Kind::documentTranslation, QString(), QString()},
        {Template::customChatCompletions, u"customOpenAICompatible"_qs, QString(), Kind::chatCompletions,
         QString(), QString()},
    };
    ASSERT_EQ(allCases<Template>().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allCases<Template>()[i], c.providerTemplate);
        EXPECT_EQ(rawName(c.providerTemplate), c.raw);
        EXPECT_EQ(displayName(c.providerTemplate), c.name);
        const auto made = makeConfiguration(c.providerTemplate, u"new-id"_qs);
        EXPECT_EQ(made, TranslationProviderConfiguration::make(u"new-id"_qs, c.name, c.kind, c.endpoint,
                                                               c.model, true))
            << c.raw.toStdString();
        // Every template's own endpoint passes the check it will be saved under.
        if (!c.endpoint.isEmpty()) {
            EXPECT_EQ(made.endpointProblem(), std::nullopt) << c.raw.toStdString();
        }
    }
    EXPECT_EQ(titleKey(Template::customChatCompletions), u"translate.provider.custom"_qs);
    EXPECT_EQ(titleKey(Template::openAI), std::nullopt);
}

TEST(TranslationProviderList, NormalizingKeepsOneOnDeviceEntryAndUniqueIds)
{
    const auto onDevice = TranslationProviderConfiguration::onDevice();
    EXPECT_EQ(TranslationProviderList::normalized({}), List{onDevice});

    const auto a = engine(u"openAI"_qs, Kind::chatCompletions, u"A"_qs);
    const auto b = engine(u"openAI"_qs, Kind::chatCompletions, u"B"_qs);
    const auto c = engine(u"c"_qs);
    EXPECT_EQ(TranslationProviderList::normalized({a, b, c}), (List{onDevice, a, c}));

    // An on-device entry keeps its place but becomes the built-in one.
    auto renamedOnDevice = engine(u"local"_qs, Kind::onDevice, u"Mine"_qs);
    EXPECT_EQ(TranslationProviderList::normalized({a, renamedOnDevice, c}), (List{a, onDevice, c}));
    EXPECT_EQ(TranslationProviderList::normalized({renamedOnDevice, onDevice}), List{onDevice});

    // Another kind under the reserved id is the on-device entry too.
    EXPECT_EQ(TranslationProviderList::normalized({c, engine(u"apple"_qs)}), (List{c, onDevice}));
}

TEST(TranslationProviderList, ReordersEntries)
{
    const List list{engine(u"A"_qs), engine(u"B"_qs), engine(u"C"_qs)};
    struct Move {
        qsizetype from;
        qsizetype to;
        QStringList order;
    };
    const Move moves[] = {
        {0, 10, {u"B"_qs, u"C"_qs, u"A"_qs}}, {2, -3, {u"C"_qs, u"A"_qs, u"B"_qs}},
        {3, 0, {u"A"_qs, u"B"_qs, u"C"_qs}},  {-1, 0, {u"A"_qs, u"B"_qs, u"C"_qs}},
        {0, 1, {u"B"_qs, u"A"_qs, u"C"_qs}},  {1, 1, {u"A"_qs, u"B"_qs, u"C"_qs}},
    };
    for (const Move& m : moves)
        EXPECT_EQ(ids(TranslationProviderList::moved(list, m.from, m.to)), m.order)
            << m.from << " to " << m.to;

    EXPECT_EQ(ids(TranslationProviderList::applyingLegacyDefault(list, u"C"_qs)),
              (QStringList{u"C"_qs, u"A"_qs, u"B"_qs}));
    EXPECT_EQ(ids(TranslationProviderList::applyingLegacyDefault(list, u"Z"_qs)), ids(list));
    EXPECT_EQ(ids(TranslationProviderList::applyingLegacyDefault(list, std::nullopt)), ids(list));
}

TEST(TranslationProviderList, FindsFreshIdsAndTheSelectedEngine)
{
    using Template = TranslationProviderTemplate;
    EXPECT_EQ(
        TranslationProviderList::freshID(Template::openAI, {engine(u"openAI"_qs), engine(u"openAI-2"_qs)}),
        u"openAI-3"_qs);
    EXPECT_EQ(TranslationProviderList::freshID(Template::openAI, {engine(u"openAI-2"_qs)}), u"openAI"_qs);
    EXPECT_EQ(TranslationProviderList::freshID(Template::customChatCompletions, {}),
              u"customOpenAICompatible"_qs);

    const List list{engine(u"A"_qs), engine(u"B"_qs)};
    EXPECT_EQ(TranslationProviderList::resolve(u"B"_qs, list).id, u"B"_qs);
    EXPECT_EQ(TranslationProviderList::resolve(u"Z"_qs, list).id, u"A"_qs);
    EXPECT_EQ(TranslationProviderList::resolve(std::nullopt, list).id, u"A"_qs);
    EXPECT_EQ(TranslationProviderList::resolve(std::nullopt, {}),
              TranslationProviderConfiguration::onDevice());
}

TEST(TranslationCardLayout, SwitchDescribesTheOtherLayout)
{
    using Layout = TranslationCardLayout;
    EXPECT_EQ(toggled(Layout::vertical), Layout::horizontal);
    EXPECT_EQ(toggled(Layout::horizontal), Layout::vertical);
    EXPECT_EQ(switchSymbol(Layout::vertical), u"rectangle.split.2x1"_qs);
    EXPECT_EQ(switchSymbol(Layout::horizontal), u"rectangle.split.1x2"_qs);
    EXPECT_EQ(switchTooltipKey(Layout::vertical), u"translate.card.layout.horizontal"_qs);
    EXPECT_EQ(switchTooltipKey(Layout::horizontal), u"translate.card.layout.vertical"_qs);
    EXPECT_EQ(fromRaw<Layout>(u"horizontal"), Layout::horizontal);
    EXPECT_EQ(fromRaw<Layout>(u"Vertical"), std::nullopt);
}

} // namespace tulvo
