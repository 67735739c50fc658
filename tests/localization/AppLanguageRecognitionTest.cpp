#include "localization/AppLanguage.h"
#include "ocr/OCRLanguagePreference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo {

// The recognition language each interface language adds (AppLanguage::ocrLanguage) is one the
// recognition engine has data for, under the name its data package installs, and one the settings
// offer or list as missing by that same identifier.
TEST(AppLanguageRecognitionTest, EveryInterfaceLanguageReachesItsTesseractData)
{
    struct Row {
        AppLanguage::Resolved language;
        const char* identifier;
        const char* engineName;
        const char* package;
    };
    using R = AppLanguage::Resolved;
    const std::vector<Row> rows{
        {R::en, "en-US", "eng", "tesseract-ocr-eng"},
        {R::de, "de-DE", "deu", "tesseract-ocr-deu"},
        {R::fr, "fr-FR", "fra", "tesseract-ocr-fra"},
        {R::es, "es-ES", "spa", "tesseract-ocr-spa"},
        {R::ja, "ja-JP", "jpn", "tesseract-ocr-jpn"},
        {R::ko, "ko-KR", "kor", "tesseract-ocr-kor"},
        {R::zh, "zh-Hans", "chi_sim", "tesseract-ocr-chi-sim"},
        {R::zhHant, "zh-Hant", "chi_tra", "tesseract-ocr-chi-tra"},
    };
    ASSERT_EQ(rows.size(), AppLanguage::allResolved().size());
    for (const Row& row : rows) {
        const QString code = AppLanguage::code(row.language);
        SCOPED_TRACE(code.toStdString());
        const QString identifier = AppLanguage::ocrLanguage(row.language);
        EXPECT_EQ(identifier.toStdString(), row.identifier);
        EXPECT_EQ(OCRLanguagePreference::engineLanguage(identifier), QString::fromLatin1(row.engineName));
        EXPECT_EQ(OCRLanguagePreference::languageIdentifier(QString::fromLatin1(row.engineName)), identifier)
            << "the settings would show the language under another identifier than the one stored";
        EXPECT_EQ(OCRLanguagePreference::debianPackage(identifier), QString::fromLatin1(row.package));
    }
}

// With only the data the bootstrap installs (English and Chinese), an interface language without its
// data is left out of recognition and listed among the missing languages, never used silently.
TEST(AppLanguageRecognitionTest, AnInterfaceLanguageWithoutDataIsReportedMissing)
{
    const QStringList installed{u"eng"_qs, u"chi_sim"_qs, u"chi_tra"_qs, u"osd"_qs};
    const QStringList missing = OCRLanguagePreference::missingLanguages(installed);
    const QStringList offered = OCRLanguagePreference::supported(installed);
    for (const AppLanguage::Resolved language : AppLanguage::allResolved()) {
        const QString identifier = AppLanguage::ocrLanguage(language);
        SCOPED_TRACE(identifier.toStdString());
        const auto stored = OCRLanguagePreference::addingAppLanguage(std::nullopt, identifier);
        const QStringList chosen = stored.value_or(OCRLanguagePreference::languages(std::nullopt));
        ASSERT_TRUE(chosen.contains(identifier));
        const QString engineName = *OCRLanguagePreference::engineLanguage(identifier);
        const bool hasData = installed.contains(engineName);
        EXPECT_EQ(OCRLanguagePreference::engineLanguages(chosen, installed).contains(engineName), hasData);
        EXPECT_EQ(offered.contains(identifier), hasData);
        EXPECT_EQ(missing.contains(identifier), !hasData);
    }
}

} // namespace tulvo
