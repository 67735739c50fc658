#include "capturesettings/OCRLanguagePicker.h"

#include "fakes/FakeCaptureSettingsRequests.h"
#include "localization/LanguageDisplayName.h"
#include "ocr/OCRSettings.h"
#include "settingswindow/SettingsWindowFixture.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace tulvo {
namespace ocr_language_picker_test {

class OCRLanguagePickerTest : public SettingsWindowFixture {
protected:
    // The picker over what the record holds now, with the installed language data answered (none:
    // the ask stays pending).
    OCRLanguagePicker& open(std::optional<QStringList> installed)
    {
        picker = std::make_unique<OCRLanguagePicker>(settings, *texts, requests);
        if (installed) {
            EXPECT_TRUE(requests.answerLanguages(installed));
        }
        return *picker;
    }
    void store(std::optional<QStringList> languages)
    {
        settings.set(&OCRSettings::recognitionLanguages, std::move(languages));
    }
    std::optional<QStringList> stored() const { return settings.current<OCRSettings>().recognitionLanguages; }
    QString name(const QString& code) const { return LanguageDisplayName::of(code, *texts); }
    QString countText(std::int64_t count) const
    {
        const std::array<LocalizationArgument, 1> arguments{LocalizationArgument(count)};
        return texts->string(QStringLiteral("ocr.languages.count"), arguments);
    }
    // The menu's check items as (code, on, enabled).
    struct Item {
        QString code;
        bool on;
        bool enabled;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> checkItems() const
    {
        std::vector<Item> items;
        for (QAction* action : picker->menu()->actions()) {
            if (action->isCheckable())
                items.push_back({action->data().toString(), action->isChecked(), action->isEnabled()});
        }
        return items;
    }
    void click(const QString& code)
    {
        QAction* action = picker->item(code);
        ASSERT_TRUE(action) << code.toStdString();
        action->trigger();
    }

    FakeCaptureSettingsRequests requests;
    std::unique_ptr<OCRLanguagePicker> picker;
};

TEST_F(OCRLanguagePickerTest, SummaryNamesOneOrTwoLanguagesInOfferedOrderElseCountsThem)
{
    const auto upper = [](const QString& code) { return code.toUpper(); };
    const QStringList offered{u"en-US"_qs, u"de-DE"_qs, u"zh-Hans"_qs, u"ja-JP"_qs};
    struct Case {
        const char* name;
        QSet<QString> selected;
        QString expected;
    };
    const std::vector<Case> cases{
        {"none", {}, u"\u2014"_qs},
        {"only codes not offered", {u"fr-FR"_qs}, u"\u2014"_qs},
        {"one", {u"de-DE"_qs}, u"DE-DE"_qs},
        {"two in offered order, ideographic comma", {u"zh-Hans"_qs, u"en-US"_qs}, u"EN-US\u3001ZH-HANS"_qs},
        {"a code not offered is not counted",
         {u"fr-FR"_qs, u"ja-JP"_qs, u"de-DE"_qs},
         u"DE-DE\u3001JA-JP"_qs},
        {"three are counted", {u"en-US"_qs, u"de-DE"_qs, u"ja-JP"_qs}, countText(3)},
        {"four are counted", {u"en-US"_qs, u"de-DE"_qs, u"ja-JP"_qs, u"zh-Hans"_qs}, countText(4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRLanguagePicker::summary(offered, c.selected, upper, *texts), c.expected) << c.name;
    EXPECT_NE(countText(3), texts->string(QStringLiteral("ocr.languages.count"))) << "the count is filled in";
}

TEST_F(OCRLanguagePickerTest, UntilTheInstalledLanguagesAreKnownTheStoredChoiceShowsAndNothingCanChange)
{
    store(QStringList{u"de-DE"_qs, u"en-US"_qs});
    auto& shown = open(std::nullopt);
    ASSERT_EQ(requests.languageAsks.size(), 1u);
    EXPECT_FALSE(shown.knowsInstalledLanguages());
    EXPECT_EQ(shown.text(), name(u"de-DE"_qs) + u'\u3001' + name(u"en-US"_qs)) << "stored order";
    EXPECT_EQ(checkItems(),
              (std::vector<Item>{
                  {u"zh-Hans"_qs, false, false}, {u"zh-Hant"_qs, false, false}, {u"en-US"_qs, true, false}}));

    ASSERT_TRUE(requests.answerLanguages(QStringList{u"eng"_qs, u"deu"_qs}));
    EXPECT_TRUE(shown.knowsInstalledLanguages());
    EXPECT_EQ(checkItems(), (std::vector<Item>{{u"en-US"_qs, true, false}, {u"de-DE"_qs, true, true}}));
    EXPECT_EQ(shown.text(), name(u"en-US"_qs) + u'\u3001' + name(u"de-DE"_qs)) << "offered order";
    EXPECT_EQ(stored(), (QStringList{u"de-DE"_qs, u"en-US"_qs})) << "showing stores nothing";
}

TEST_F(OCRLanguagePickerTest, FirstRunShowsTheDefaultsAndListsTheMissingLanguagesWithTheirPackage)
{
    auto& shown = open(QStringList{u"eng"_qs, u"chi_sim"_qs, u"chi_tra"_qs, u"deu"_qs, u"osd"_qs});
    EXPECT_EQ(checkItems(), (std::vector<Item>{{u"en-US"_qs, true, false},
                                               {u"de-DE"_qs, false, true},
                                               {u"zh-Hans"_qs, true, true},
                                               {u"zh-Hant"_qs, true, true}}));
    EXPECT_EQ(shown.text(), countText(3));
    EXPECT_EQ(shown.offered(), (QStringList{u"en-US"_qs, u"de-DE"_qs, u"zh-Hans"_qs, u"zh-Hant"_qs}));

    ASSERT_EQ(shown.missing().size(), 11);
    EXPECT_EQ(shown.missing().front(), u"fr-FR"_qs);
    QAction* french = shown.item(u"fr-FR"_qs);
    ASSERT_TRUE(french);
    EXPECT_FALSE(french->isEnabled());
    EXPECT_FALSE(french->isCheckable());
    EXPECT_TRUE(french->text().contains(name(u"fr-FR"_qs)));
    EXPECT_TRUE(french->text().contains(u"tesseract-ocr-fra"_qs));
    EXPECT_TRUE(shown.item(u"ja-JP"_qs)->text().contains(u"tesseract-ocr-jpn"_qs));
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(OCRLanguagePickerTest, ChangesAreStoredInOfferedOrderAndEnglishIsLocked)
{
    store(QStringList{u"ja-JP"_qs, u"fr-FR"_qs});
    open(QStringList{u"eng"_qs, u"fra"_qs, u"deu"_qs, u"chi_sim"_qs});
    EXPECT_EQ(checkItems(), (std::vector<Item>{{u"en-US"_qs, true, false},
                                               {u"fr-FR"_qs, true, true},
                                               {u"de-DE"_qs, false, true},
                                               {u"zh-Hans"_qs, false, true}}));

    click(u"zh-Hans"_qs);
    click(u"de-DE"_qs);
    // English, supplied when reading, enters the stored list; the code no longer installed leaves it.
    EXPECT_EQ(stored(), (QStringList{u"en-US"_qs, u"fr-FR"_qs, u"de-DE"_qs, u"zh-Hans"_qs}));
    EXPECT_EQ(picker->text(), countText(4));

    click(u"en-US"_qs);
    EXPECT_TRUE(picker->item(u"en-US"_qs)->isChecked());
    EXPECT_EQ(stored(), (QStringList{u"en-US"_qs, u"fr-FR"_qs, u"de-DE"_qs, u"zh-Hans"_qs}));

    click(u"fr-FR"_qs);
    click(u"zh-Hans"_qs);
    EXPECT_EQ(stored(), (QStringList{u"en-US"_qs, u"de-DE"_qs}));
    EXPECT_EQ(picker->text(), name(u"en-US"_qs) + u'\u3001' + name(u"de-DE"_qs));
}

TEST_F(OCRLanguagePickerTest, TheLastLanguageThatWouldBeStoredCannotBeRemoved)
{
    struct Case {
        const char* name;
        QStringList stored;
        QStringList installed;
        QString clicked;
        QStringList expected;
    };
    const std::vector<Case> cases{
        // English is not installed: German is the only language the list can hold.
        {"only offered language", {u"de-DE"_qs}, {u"deu"_qs, u"jpn"_qs}, u"de-DE"_qs, {u"de-DE"_qs}},
        // Another English than en-US is chosen but not offered: removing German would store nothing,
        // which reads as the default languages.
        {"the other chosen language is not offered",
         {u"en-GB"_qs, u"de-DE"_qs},
         {u"eng"_qs, u"deu"_qs},
         u"de-DE"_qs,
         {u"de-DE"_qs}},
        {"two offered: one goes",
         {u"de-DE"_qs, u"ja-JP"_qs},
         {u"deu"_qs, u"jpn"_qs},
         u"de-DE"_qs,
         {u"ja-JP"_qs}},
    };
    for (const Case& c : cases) {
        store(c.stored);
        open(c.installed);
        click(c.clicked);
        EXPECT_EQ(stored(), c.expected) << c.name;
        EXPECT_EQ(picker->item(c.clicked)->isChecked(), c.expected.contains(c.clicked)) << c.name;
    }
}

TEST_F(OCRLanguagePickerTest, AnotherEnglishLeavesTheLockedItemOff)
{
    store(QStringList{u"en-GB"_qs, u"de-DE"_qs});
    open(QStringList{u"eng"_qs, u"deu"_qs, u"jpn"_qs});
    EXPECT_EQ(checkItems(),
              (std::vector<Item>{
                  {u"en-US"_qs, false, false}, {u"de-DE"_qs, true, true}, {u"ja-JP"_qs, false, true}}));
    click(u"en-US"_qs);
    EXPECT_FALSE(picker->item(u"en-US"_qs)->isChecked());
    EXPECT_EQ(stored(), (QStringList{u"en-GB"_qs, u"de-DE"_qs})) << "a disabled item does nothing";
}

TEST_F(OCRLanguagePickerTest, AnEngineThatCannotBeAskedOffersTheDefaultsAndNoMissingList)
{
    auto& shown = open(std::nullopt);
    ASSERT_TRUE(requests.answerLanguages(std::nullopt));
    EXPECT_TRUE(shown.knowsInstalledLanguages());
    EXPECT_EQ(shown.offered(), (QStringList{u"zh-Hans"_qs, u"zh-Hant"_qs, u"en-US"_qs}));
    EXPECT_TRUE(shown.missing().isEmpty());
    click(u"zh-Hant"_qs);
    EXPECT_EQ(stored(), (QStringList{u"zh-Hans"_qs, u"en-US"_qs}));
}

TEST_F(OCRLanguagePickerTest, AnOlderAnswerArrivingLastIsDropped)
{
    auto& shown = open(std::nullopt);
    shown.show();
    EXPECT_EQ(requests.languageAsks.size(), 1u) << "coming on screen right after the first ask asks nothing";
    shown.hide();
    shown.show();
    ASSERT_EQ(requests.languageAsks.size(), 2u) << "back on screen, the picker asks again";

    auto older = std::move(requests.languageAsks[0]);
    auto newer = std::move(requests.languageAsks[1]);
    requests.languageAsks.clear();
    newer(QStringList{u"eng"_qs, u"deu"_qs});
    older(QStringList{u"eng"_qs, u"jpn"_qs, u"kor"_qs});
    EXPECT_EQ(shown.offered(), (QStringList{u"en-US"_qs, u"de-DE"_qs}));
}

TEST_F(OCRLanguagePickerTest, AnAnswerAfterThePickerIsGoneIsIgnored)
{
    open(std::nullopt);
    picker.reset();
    EXPECT_TRUE(requests.answerLanguages(QStringList{u"eng"_qs}));
    EXPECT_EQ(stored(), std::nullopt);
}

} // namespace ocr_language_picker_test
} // namespace tulvo
