// The history page's model: reads off the GUI thread, deletions that a pending read must not undo,
// the subtitle, the search and clearing; and the pair check of the language-pack rows.

#include "translationsettings/TranslationHistoryModel.h"

#include "translationsettings/LanguagePackCheck.h"
#include "translationsettings/TranslationSettingsRig.h"

#include <gtest/gtest.h>

namespace tulvo::translation_history_model_test {

using namespace translation_settings_testing;

class TranslationHistoryModelTest : public ::testing::Test {
protected:
    TranslationHistoryModel& make()
    {
        model = std::make_unique<TranslationHistoryModel>(TranslationHistoryModel::Deps{
            services.history, services.preferences, services.executor, mainQueue, *localization});
        return *model;
    }
    QStringList shownIDs(const std::vector<TranslationHistoryEntry>& entries) const
    {
        QStringList result;
        for (const auto& entry : entries)
            result << entry.id;
        return result;
    }
    QStringList storedIDs() { return shownIDs(services.history.entries(0)); }

    std::unique_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    settings_testing::SettingsRig settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    TranslationServicesRig services{*settings.service, *localization, clock, mainQueue};
    std::unique_ptr<TranslationHistoryModel> model;
};

TEST_F(TranslationHistoryModelTest, ReadsOffTheGuiThreadNewestFirstWithinTheRetention)
{
    services.history.append(services.entry(u"old"_qs, u"Old"_qs, 40));
    services.history.append(services.entry(u"b"_qs, u"Bee"_qs, 2, true));
    services.history.append(services.entry(u"a"_qs, u"Ay"_qs, 1));
    auto& history = make();
    history.reload();
    EXPECT_TRUE(history.isLoading()) << "nothing is read on the GUI thread";
    EXPECT_TRUE(history.all().empty());
    services.settle();
    EXPECT_FALSE(history.isLoading());
    EXPECT_EQ(shownIDs(history.all()), (QStringList{u"a"_qs, u"b"_qs})) << "30 days by default";
    EXPECT_EQ(history.subtitle(), u"2 translations, 1 word · 30 days"_qs);

    // The retention changed on the settings sub-tab: the page reads again.
    services.preferences.setHistoryDays(0);
    services.settle();
    EXPECT_EQ(shownIDs(history.all()), (QStringList{u"a"_qs, u"b"_qs, u"old"_qs}));
    EXPECT_TRUE(history.subtitle().endsWith(localization->string(u"history.forever"_qs)));
}

// Each count of the subtitle takes its own plural form, in a language whose forms differ.
TEST_F(TranslationHistoryModelTest, EachCountOfTheSubtitleTakesItsOwnForm)
{
    localization->apply(AppLanguage::de);
    services.history.append(services.entry(u"a"_qs, u"Ay"_qs, 1));
    auto& history = make();
    history.reload();
    services.settle();
    EXPECT_EQ(history.subtitle(), u"1 Übersetzung, 0 Wörter · 30 Tage"_qs);

    services.history.append(services.entry(u"b"_qs, u"Bee"_qs, 1, true));
    services.history.append(services.entry(u"c"_qs, u"Sea"_qs, 1, true));
    history.reload();
    services.settle();
    EXPECT_EQ(history.subtitle(), u"3 Übersetzungen, 2 Wörter · 30 Tage"_qs);
    EXPECT_EQ(localization->text(u"translate.history.window"_qs, 1), u"1 Tag"_qs);
}

TEST_F(TranslationHistoryModelTest, ADeletionIsNotUndoneByARead)
{
    for (const QString& id : {u"a"_qs, u"b"_qs, u"c"_qs})
        services.history.append(services.entry(id, id.toUpper()));
    auto& history = make();
    history.reload();
    services.settle();

    // A read asked for before the deletion answers after it.
    history.reload();
    history.remove(u"b"_qs);
    EXPECT_EQ(shownIDs(history.all()), (QStringList{u"c"_qs, u"a"_qs}));
    services.settle();
    EXPECT_EQ(shownIDs(history.all()), (QStringList{u"c"_qs, u"a"_qs}));
    EXPECT_EQ(storedIDs(), (QStringList{u"c"_qs, u"a"_qs}));

    history.setQuery(u"zzz"_qs);
    history.reload();
    history.clearAll();
    services.settle();
    EXPECT_TRUE(history.all().empty());
    EXPECT_TRUE(storedIDs().isEmpty());
    EXPECT_EQ(history.query(), u"zzz"_qs) << "clearing leaves the search text";
}

TEST_F(TranslationHistoryModelTest, SubtitleAndSearch)
{
    auto& history = make();
    history.reload();
    services.settle();
    EXPECT_EQ(history.subtitle(), localization->string(u"translate.history.desc"_qs));
    services.preferences.setHistoryEnabled(false);
    EXPECT_EQ(history.subtitle(), localization->string(u"translate.history.off"_qs));

    services.history.append(services.entry(u"a"_qs, u"Café au lait"_qs));
    services.history.append(services.entry(u"b"_qs, u"Tea"_qs));
    history.reload();
    services.settle();
    struct Case {
        QString query;
        QStringList expected;
    };
    for (const Case& each : std::vector<Case>{{u" \n "_qs, {u"b"_qs, u"a"_qs}},
                                              {u"cafe"_qs, {u"a"_qs}},
                                              {u"deepl"_qs, {u"b"_qs, u"a"_qs}},
                                              {u"coffee"_qs, {}}}) {
        history.setQuery(each.query);
        EXPECT_EQ(shownIDs(history.filtered()), each.expected) << each.query.toStdString();
    }
}

TEST(LanguagePackCheckTest, WithoutOnDeviceTranslationThePairIsUnsupportedAndNeverAsked)
{
    ManualExecutor executor;
    auto clock = std::make_shared<ManualClock>();
    auto mainQueue = std::make_shared<ManualMainQueue>(clock);
    LanguagePackCheck check(std::make_shared<UnavailableOnDeviceTranslation>(), executor, mainQueue);
    check.setPair(u"en"_qs, u"ja"_qs);
    EXPECT_EQ(check.status(), LanguagePackCheck::Status::unsupported);
    EXPECT_EQ(executor.pending(), 0u);
}

TEST(LanguagePackCheckTest, TheAnswerForAnEarlierPairIsDropped)
{
    ManualExecutor executor;
    auto clock = std::make_shared<ManualClock>();
    auto mainQueue = std::make_shared<ManualMainQueue>(clock);
    auto onDevice = std::make_shared<FakeOnDeviceTranslation>();
    onDevice->statuses[{u"en"_qs, u"ja"_qs}] = OnDeviceTranslation::PackStatus::installed;
    onDevice->statuses[{u"en"_qs, u"de"_qs}] = OnDeviceTranslation::PackStatus::supported;
    LanguagePackCheck check(onDevice, executor, mainQueue);
    check.setPair(u"en"_qs, u"ja"_qs);
    EXPECT_EQ(check.status(), LanguagePackCheck::Status::checking);
    check.setPair(u"en"_qs, u"de"_qs);
    // The later pair's answer arrives first, the earlier one's after it.
    executor.runNewest();
    mainQueue->runPending();
    EXPECT_EQ(check.status(), LanguagePackCheck::Status::downloadable);
    executor.runAll();
    mainQueue->runPending();
    EXPECT_EQ(check.status(), LanguagePackCheck::Status::downloadable) << "the en → ja answer is stale";
    EXPECT_EQ(onDevice->statusQueries().size(), 2u);
}

} // namespace tulvo::translation_history_model_test
