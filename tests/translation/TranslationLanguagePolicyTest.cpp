// Language codes split, normalised and compared; the pair a detected language resolves to; which
// offered language serves as default target and second language.

#include "translation/TranslationLanguagePolicy.h"

#include <gtest/gtest.h>

#include <QSet>

namespace tulvo {

namespace language_policy_test {

namespace LanguagePolicy = TranslationLanguagePolicy;

const QStringList kOffered{u"zh-Hans"_qs, u"zh-Hant"_qs, u"en"_qs, u"ja"_qs, u"ko"_qs, u"de"_qs, u"fr"_qs,
                           u"es"_qs,      u"it"_qs,      u"pt"_qs, u"ru"_qs, u"ar"_qs, u"hi"_qs, u"id"_qs,
                           u"th"_qs,      u"vi"_qs,      u"tr"_qs, u"nl"_qs, u"pl"_qs, u"uk"_qs};

std::optional<QString> none()
{
    return std::nullopt;
}

} // namespace language_policy_test

using namespace language_policy_test;

TEST(TranslationLanguagePolicy, SplitsAndNormalisesCodes)
{
    struct Case {
        QString code;
        LanguagePolicy::Components components;
        QString normalized;
    };
    const Case cases[] = {
        {u"zh_Hant_TW"_qs, {u"zh"_qs, u"Hant"_qs, u"TW"_qs}, u"zh-Hant"_qs},
        {u"en-US-POSIX"_qs, {u"en"_qs, std::nullopt, u"US"_qs}, u"en"_qs},
        {u"es-419"_qs, {u"es"_qs, std::nullopt, u"419"_qs}, u"es"_qs},
        {QString(), {QString(), std::nullopt, std::nullopt}, QString()},
        {u"ZH-hans-cn"_qs, {u"zh"_qs, u"Hans"_qs, u"CN"_qs}, u"zh-Hans"_qs},
        {u"pt-BR"_qs, {u"pt"_qs, std::nullopt, u"BR"_qs}, u"pt"_qs},
        {u"EN_us"_qs, {u"en"_qs, std::nullopt, u"US"_qs}, u"en"_qs},
        // Empty pieces are dropped; a code of separators only is its own language.
        {u"en--US"_qs, {u"en"_qs, std::nullopt, u"US"_qs}, u"en"_qs},
        {u"--"_qs, {u"--"_qs, std::nullopt, std::nullopt}, u"--"_qs},
        // Only the first script and the first region count.
        {u"sr-Latn-Cyrl-RS-BA"_qs, {u"sr"_qs, u"Latn"_qs, u"RS"_qs}, u"sr-Latn"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguagePolicy::components(c.code), c.components) << c.code.toStdString();
        EXPECT_EQ(LanguagePolicy::normalized(c.code), c.normalized) << c.code.toStdString();
    }
}

TEST(TranslationLanguagePolicy, SameLanguageIgnoresRegionsAndMissingScripts)
{
    struct Case {
        QString a;
        QString b;
        bool same;
    };
    const Case cases[] = {
        {u"zh"_qs, u"zh-Hant"_qs, true},  {u"zh-Hans"_qs, u"zh-Hant"_qs, false},
        {u"pt-BR"_qs, u"pt-PT"_qs, true}, {u"ZH_hans"_qs, u"zh-Hans-CN"_qs, true},
        {u"en"_qs, u"de"_qs, false},      {u"sr-Latn-RS"_qs, u"sr-Cyrl"_qs, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguagePolicy::isSameLanguage(c.a, c.b), c.same)
            << c.a.toStdString() << " " << c.b.toStdString();
        EXPECT_EQ(LanguagePolicy::isSameLanguage(c.b, c.a), c.same)
            << c.b.toStdString() << " " << c.a.toStdString();
    }
}

TEST(TranslationLanguagePolicy, ResolvesThePairFromTheDetectedLanguage)
{
    EXPECT_EQ(LanguagePolicy::resolve(u"en"_qs, u"en-GB"_qs, u"zh-Hans"_qs),
              (TranslationLanguagePair{u"en"_qs, u"zh-Hans"_qs}));
    // The second language is English too: nothing better to translate into.
    EXPECT_EQ(LanguagePolicy::resolve(u"en"_qs, u"en-GB"_qs, u"en-US"_qs),
              (TranslationLanguagePair{u"en"_qs, u"en-GB"_qs}));
    EXPECT_EQ(LanguagePolicy::resolve(none(), u"en-GB"_qs, u"zh-Hans"_qs),
              (TranslationLanguagePair{none(), u"en-GB"_qs}));
    EXPECT_EQ(LanguagePolicy::resolve(u"en"_qs, u"en-GB"_qs, none()),
              (TranslationLanguagePair{u"en"_qs, u"en-GB"_qs}));
    EXPECT_EQ(LanguagePolicy::resolve(u"de"_qs, u"en"_qs, u"fr"_qs),
              (TranslationLanguagePair{u"de"_qs, u"en"_qs}));

    EXPECT_EQ(LanguagePolicy::resolveExplicit(u"zh-Hant"_qs, u"zh-Hans"_qs),
              (TranslationLanguagePair{u"zh-Hant"_qs, u"zh-Hans"_qs}));
    EXPECT_EQ(LanguagePolicy::resolveExplicit(u"zh"_qs, u"zh-Hans"_qs),
              (TranslationLanguagePair{none(), u"zh-Hans"_qs}));
    EXPECT_EQ(LanguagePolicy::resolveExplicit(none(), u"de"_qs), (TranslationLanguagePair{none(), u"de"_qs}));

    EXPECT_TRUE(LanguagePolicy::isIdentity(u"en-US"_qs, u"en"_qs));
    EXPECT_FALSE(LanguagePolicy::isIdentity(QString(), u"en"_qs));
    EXPECT_FALSE(LanguagePolicy::isIdentity(none(), u"en"_qs));
    EXPECT_FALSE(LanguagePolicy::isIdentity(u"de"_qs, u"en"_qs));
}

TEST(TranslationLanguagePolicy, PairsHashOverBothFields)
{
    const QSet<TranslationLanguagePair> pairs{
        {none(), u"en"_qs}, {QString(), u"en"_qs}, {u"de"_qs, u"en"_qs}};
    EXPECT_EQ(pairs.size(), 3);
    EXPECT_TRUE(pairs.contains({u"de"_qs, u"en"_qs}));
    EXPECT_NE(qHash(TranslationLanguagePair{none(), u"en"_qs}),
              qHash(TranslationLanguagePair{QString(), u"en"_qs}));
}

TEST(TranslationLanguagePolicy, FindsTheOfferedLanguageForACode)
{
    struct Case {
        QString code;
        std::optional<QString> offered;
    };
    const Case cases[] = {
        {u"zh-TW"_qs, u"zh-Hant"_qs}, {u"zh-Hant-HK"_qs, u"zh-Hant"_qs},
        {u"zh-MO"_qs, u"zh-Hant"_qs}, {u"zh-CN"_qs, u"zh-Hans"_qs},
        {u"zh"_qs, u"zh-Hans"_qs},    {u"pt-BR"_qs, u"pt"_qs},
        {u"en-GB"_qs, u"en"_qs},      {u"sv"_qs, none()},
        {u"ja_JP"_qs, u"ja"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguagePolicy::offeredLanguage(c.code, kOffered), c.offered) << c.code.toStdString();

    // The element comes back as the list has it; Chinese with a script skips the region guess.
    EXPECT_EQ(LanguagePolicy::offeredLanguage(u"pt"_qs, {u"pt-BR"_qs}), u"pt-BR"_qs);
    EXPECT_EQ(LanguagePolicy::offeredLanguage(u"zh-Hant-CN"_qs, {u"zh-Hans"_qs, u"zh-Hant"_qs}),
              u"zh-Hant"_qs);
    EXPECT_EQ(LanguagePolicy::offeredLanguage(u"zh-TW"_qs, {u"zh-Hans"_qs}), u"zh-Hans"_qs);
    EXPECT_EQ(LanguagePolicy::offeredLanguage(u"en"_qs, {}), none());
}

TEST(TranslationLanguagePolicy, ChoosesDefaultTargetAndSecondLanguage)
{
    EXPECT_EQ(LanguagePolicy::defaultTarget({u"sv"_qs, u"fr-CA"_qs}, kOffered, u"en"_qs), u"fr"_qs);
    EXPECT_EQ(LanguagePolicy::defaultTarget({u"sv"_qs}, kOffered, u"zh"_qs), u"zh-Hans"_qs);
    EXPECT_EQ(LanguagePolicy::defaultTarget({u"sv"_qs}, kOffered, u"zh-Hant"_qs), u"zh-Hant"_qs);
    EXPECT_EQ(LanguagePolicy::defaultTarget({}, kOffered, u"de"_qs), u"de"_qs);

    EXPECT_EQ(LanguagePolicy::defaultSecondary(u"en"_qs, {u"en-US"_qs, u"ja-JP"_qs}, kOffered), u"ja"_qs);
    EXPECT_EQ(LanguagePolicy::defaultSecondary(u"en"_qs, {u"en-US"_qs}, kOffered), none());
    EXPECT_EQ(LanguagePolicy::defaultSecondary(u"ja"_qs, {u"ja"_qs}, kOffered), u"en"_qs);
    // Another script of the target's language is a second language; the same language without a
    // script on either side is not.
    EXPECT_EQ(LanguagePolicy::defaultSecondary(u"zh-Hans"_qs, {u"zh-Hant-TW"_qs}, kOffered), u"zh-Hant"_qs);
    EXPECT_EQ(LanguagePolicy::defaultSecondary(u"zh-Hans"_qs, {u"zh-TW"_qs}, kOffered), u"en"_qs);
    // Preferred languages that are not offered are passed over.
    EXPECT_EQ(LanguagePolicy::defaultSecondary(u"de"_qs, {u"sv"_qs, u"ko"_qs}, kOffered), u"ko"_qs);
    EXPECT_EQ(LanguagePolicy::defaultSecondary(u"de"_qs, {u"sv"_qs}, {u"de"_qs}), none());
}

TEST(TranslationLanguagePolicy, PromotingATargetSwapsWithTheSecondLanguage)
{
    EXPECT_EQ(LanguagePolicy::promotingTarget(u"fr-FR"_qs, u"en"_qs, u"fr"_qs),
              (LanguagePolicy::TargetAndSecondary{u"fr"_qs, u"en"_qs}));
    EXPECT_EQ(LanguagePolicy::promotingTarget(u"de"_qs, u"en"_qs, u"fr"_qs),
              (LanguagePolicy::TargetAndSecondary{u"de"_qs, u"fr"_qs}));
    EXPECT_EQ(LanguagePolicy::promotingTarget(u"zh_hant_TW"_qs, u"en"_qs, none()),
              (LanguagePolicy::TargetAndSecondary{u"zh-Hant"_qs, none()}));
}

} // namespace tulvo
