// The line a person reads when a translation fails: every kind of failure by its own text, language
// codes by their names in the interface language at the time of the call, and the key itself when no
// table has the text.

#include "translation/TranslationErrorPresenter.h"

#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "product/BuildTarget.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::translation_error_presenter_test {

constexpr auto kReasonKey = "translate.unavailable.needsOS15orCloud";

struct Case {
    const char* name;
    TranslationError error;
    QString expected;
};

TEST(TranslationErrorPresenterTest, EveryKindInEnglish)
{
    const auto localization = tulvo::testing::shippedLocalization();
    const Case cases[] = {
        {"pack missing, source to detect", TranslationError::languagePackMissing(std::nullopt, "de"),
         "The language data for ? → German is not installed."},
        {"pack missing", TranslationError::languagePackMissing("en", "ja"),
         "The language data for English → Japanese is not installed."},
        {"unsupported pair", TranslationError::unsupportedPair("fr", "de"),
         "This engine cannot translate French → German."},
        {"unsupported pair, source to detect", TranslationError::unsupportedPair(std::nullopt, "de"),
         "This engine cannot translate ? → German."},
        {"target undecided", TranslationError::targetUndecided("en"),
         "The text is already in English. Choose a language to translate it into."},
        {"network: the text as it came", TranslationError::network("Host en unreachable"),
         "The translation service could not be reached: Host en unreachable"},
        {"provider: unchanged", TranslationError::provider("The engine took too long to answer."),
         "The engine took too long to answer."},
        {"provider: empty stays empty", TranslationError::provider(""), ""},
        {"outside failure: its own description", TranslationError::other("Unexpected end of JSON input"),
         "Unexpected end of JSON input"},
        {"unavailable: the reason named by the availability", TranslationError::unavailable(),
         "This system has no on-device translation. Add a cloud engine with its API key in the translation "
         "settings."},
        {"undetermined", TranslationError::languageUndetermined(),
         "The language of the text could not be determined."},
        {"nothing to translate", TranslationError::nothingToTranslate(), "There is no text to translate."},
        {"missing credentials", TranslationError::missingCredentials(),
         "Add an API key for a translation engine in the translation settings."},
        {"cancelled", TranslationError::cancelled(), "The translation was cancelled."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslationErrorPresenter::message(c.error, *localization, kReasonKey), c.expected)
            << c.name;
}

TEST(TranslationErrorPresenterTest, UnavailableShowsTheGivenReason)
{
    const auto localization = tulvo::testing::shippedLocalization();
    EXPECT_EQ(TranslationErrorPresenter::message(TranslationError::unavailable(), *localization,
                                                 "translate.unavailable.needsKey"),
              "Add an API key for a translation engine in the translation settings.");
}

TEST(TranslationErrorPresenterTest, LanguageNamesFollowTheInterfaceLanguageOfTheMoment)
{
    const auto localization = tulvo::testing::shippedLocalization();
    const TranslationError error = TranslationError::unsupportedPair("fr", "de");
    EXPECT_TRUE(TranslationErrorPresenter::message(error, *localization, kReasonKey).contains("German"));
    localization->apply(AppLanguage::de);
    const QString german = TranslationErrorPresenter::message(error, *localization, kReasonKey);
    EXPECT_TRUE(german.contains("Deutsch")) << german.toStdString();
    EXPECT_TRUE(german.contains("Französisch")) << german.toStdString();
}

TEST(TranslationErrorPresenterTest, AKeyNoTableHasShowsAsTheKey)
{
    const QTemporaryDir noTables;
    ASSERT_TRUE(noTables.isValid());
    LocalizationManager empty({noTables.path()}, "Tulvo", [] { return QStringList{"en-US"}; });
    EXPECT_EQ(TranslationErrorPresenter::message(TranslationError::nothingToTranslate(), empty, kReasonKey),
              "translate.error.noText");
    EXPECT_EQ(TranslationErrorPresenter::message(TranslationError::unavailable(), empty, kReasonKey),
              kReasonKey);
}

} // namespace tulvo::translation_error_presenter_test
