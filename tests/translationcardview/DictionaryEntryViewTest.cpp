// The dictionary entry view: what its compact and full variants show, the hidden echo translations,
// the bilingual button against the busy mark, and the speak button over the shared word speaker.

#include "translationcardview/DictionaryEntryView.h"
#include "fakes/FakeSpeechSynth.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localization.h"
#include "translationcard/WordSpeaker.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace entry_view_testing {

DictionaryEntry runEntry()
{
    DictionaryEntry entry;
    entry.headword = QStringLiteral("run");
    entry.phonetics = {{QStringLiteral("UK"), QStringLiteral("rʌn")},
                       {QStringLiteral("US"), QStringLiteral("rən")}};
    entry.forms = {{QStringLiteral("past"), QStringLiteral("ran")}, {QString(), QStringLiteral("running")}};
    DictionaryEntry::Sense move;
    move.partOfSpeech = QStringLiteral("verb");
    move.definition = QStringLiteral("move at a speed faster than a walk");
    move.examples = {{QStringLiteral("he ran across the road"), QStringLiteral("他跑过马路")}};
    DictionaryEntry::Sense manage;
    manage.definition = QStringLiteral("be in charge of");
    entry.senses = {move, manage};
    entry.phrases = {{QStringLiteral("run out"), QStringLiteral("use up"), QStringLiteral("用完")}};
    return entry;
}

class DictionaryEntryViewTest : public ::testing::Test {
protected:
    DictionaryEntryViewTest() { testing::widgetApplication(); }

    std::unique_ptr<DictionaryEntryView> make(DictionaryEntryView::Options options, int width = 360)
    {
        auto view = std::make_unique<DictionaryEntryView>(*localization, speaker, std::move(options));
        view->resize(width, view->heightForWidth(width));
        return view;
    }

    QString text(const char* key) const { return localization->string(QString::fromLatin1(key)); }

    std::unique_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    FakeSpeechSynth synth;
    WordSpeaker speaker{synth, mainQueue};
};

TEST_F(DictionaryEntryViewTest, FullEntryShowsEveryPartInOrderAndHidesThePhraseMeaning)
{
    const auto view = make({runEntry(), PanelTheme(false), false, std::nullopt, false, {}});
    const QStringList expected = {QStringLiteral("run"),
                                  QStringLiteral("UK"),
                                  QStringLiteral("/rʌn/"),
                                  QStringLiteral("US"),
                                  QStringLiteral("/rən/"),
                                  QStringLiteral("past"),
                                  QStringLiteral("ran"),
                                  QStringLiteral("running"),
                                  QStringLiteral("verb"),
                                  QStringLiteral("move at a speed faster than a walk"),
                                  QStringLiteral("he ran across the road"),
                                  QStringLiteral("他跑过马路"),
                                  QStringLiteral("be in charge of"),
                                  text("dict.phrases"),
                                  QStringLiteral("run out"),
                                  QStringLiteral("用完")};
    EXPECT_EQ(view->shownTexts(), expected);
    // No request callback: no bilingual button.
    EXPECT_FALSE(view->controlRect(DictionaryEntryView::Control::bilingual));
    EXPECT_TRUE(view->controlRect(DictionaryEntryView::Control::speak));
}

TEST_F(DictionaryEntryViewTest, CompactLineShowsTheFirstSenseTranslationOverItsDefinition)
{
    struct Case {
        const char* name;
        std::function<void(DictionaryEntry&)> adjust;
        QStringList shown;
    };
    const std::vector<Case> cases = {
        {"translated",
         [](DictionaryEntry& e) { e.senses[0].translation = QStringLiteral("跑"); },
         {QStringLiteral("/rʌn/"), QStringLiteral("verb"), QStringLiteral("跑")}},
        {"untranslated",
         [](DictionaryEntry&) {},
         {QStringLiteral("/rʌn/"), QStringLiteral("verb"),
          QStringLiteral("move at a speed faster than a walk")}},
        {"no senses", [](DictionaryEntry& e) { e.senses.clear(); }, {QStringLiteral("/rʌn/")}},
        {"nothing",
         [](DictionaryEntry& e) {
             e = DictionaryEntry{QStringLiteral("run"), {}, {}, {}, {}};
         },
         {}},
    };
    for (const Case& c : cases) {
        DictionaryEntry entry = runEntry();
        c.adjust(entry);
        const auto view = make({entry, std::nullopt, true, std::nullopt, false, [] {}});
        EXPECT_EQ(view->shownTexts(), c.shown) << c.name;
        // The compact line never offers the bilingual entry.
        EXPECT_FALSE(view->controlRect(DictionaryEntryView::Control::bilingual)) << c.name;
        EXPECT_TRUE(view->controlRect(DictionaryEntryView::Control::speak)) << c.name;
    }
}

TEST_F(DictionaryEntryViewTest, TranslationsThatOnlyEchoTheirSourceAreHidden)
{
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {QStringLiteral("ＡＢＣ１２３"), QStringLiteral("ABC123"), true},
        {QStringLiteral("to run\n fast"), QStringLiteral("to run fast"), true},
        {QStringLiteral("Run"), QStringLiteral("run"), false},
        {QStringLiteral("跑"), QStringLiteral("run"), false},
        {QString(), QString(), true},
    };
    for (const auto& [translation, source, echoes] : cases) {
        EXPECT_EQ(DictionaryEntryView::echoes(translation, source), echoes) << translation.toStdString();
    }

    DictionaryEntry entry = runEntry();
    entry.senses[0].translation = QStringLiteral("move at a speed  faster than a walk");
    entry.senses[0].examples[0].translation = QStringLiteral("ｈｅ ｒａｎ ａｃｒｏｓｓ ｔｈｅ ｒｏａｄ");
    entry.phrases[0].translation = QStringLiteral("run out");
    const auto view = make({entry, PanelTheme(true), false, std::nullopt, false, {}});
    const QStringList shown = view->shownTexts();
    EXPECT_EQ(shown.count(QStringLiteral("run out")), 1);
    EXPECT_FALSE(shown.contains(QStringLiteral("move at a speed  faster than a walk")));
    EXPECT_FALSE(shown.contains(QStringLiteral("ｈｅ ｒａｎ ａｃｒｏｓｓ ｔｈｅ ｒｏａｄ")));
}

TEST_F(DictionaryEntryViewTest, BilingualButtonAsksTheOwnerAndGivesWayToTheBusyMark)
{
    int requests = 0;
    const auto view = make({runEntry(), PanelTheme(false), false, std::nullopt, false, [&] { ++requests; }});
    const std::optional<QRectF> button = view->controlRect(DictionaryEntryView::Control::bilingual);
    ASSERT_TRUE(button);
    EXPECT_TRUE(view->shownTexts().contains(text("dict.bilingual")));
    // At the trailing edge of the header.
    EXPECT_NEAR(button->right(), view->width(), 1);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, button->center().toPoint());
    EXPECT_EQ(requests, 1);

    // While the request runs, the busy mark stands there instead, and a click there asks nothing.
    view->setOptions({runEntry(), PanelTheme(false), false, std::nullopt, true, [&] { ++requests; }});
    EXPECT_FALSE(view->controlRect(DictionaryEntryView::Control::bilingual));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, button->center().toPoint());
    EXPECT_EQ(requests, 1);
}

TEST_F(DictionaryEntryViewTest, SpeakButtonTogglesTheHeadwordAndOnlyItsOwnViewShowsPlaying)
{
    const auto run = make({runEntry(), PanelTheme(false), false, QStringLiteral("en"), false, {}});
    DictionaryEntry walk = runEntry();
    walk.headword = QStringLiteral("walk");
    const auto other = make({walk, PanelTheme(false), true, std::nullopt, false, {}});

    const QPoint speak = run->controlRect(DictionaryEntryView::Control::speak)->center().toPoint();
    QTest::mouseClick(run.get(), Qt::LeftButton, {}, speak);
    ASSERT_EQ(synth.spoken.size(), 1u);
    EXPECT_EQ(synth.spoken.back().text, QStringLiteral("run"));
    EXPECT_TRUE(run->showsSpeaking());
    EXPECT_FALSE(other->showsSpeaking());

    // The keyboard reaches the same button: Space on the focused view stops the word again.
    QTest::keyClick(run.get(), Qt::Key_Space);
    EXPECT_FALSE(run->showsSpeaking());
    EXPECT_EQ(synth.spoken.size(), 1u);
}

TEST_F(DictionaryEntryViewTest, HeightFollowsTheWidthSoWrappedDefinitionsAreNotCut)
{
    DictionaryEntry entry = runEntry();
    entry.senses[0].definition = QString(QStringLiteral("a long definition that wraps ")).repeated(8);
    const auto view = make({entry, PanelTheme(false), false, std::nullopt, false, {}});
    EXPECT_GT(view->heightForWidth(160), view->heightForWidth(480));
    EXPECT_GT(view->heightForWidth(480), 0);
}

} // namespace entry_view_testing
} // namespace tulvo
