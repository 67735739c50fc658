// The card view over a real card model: the header's title and buttons, the language menu and hint,
// the hover rule, the source editor's handlers, the deferred window calls, and what the frame shows
// while the card is kept on screen.

#include "CardViewFixture.h"

#include "translationcardview/TranslationResultColumns.h"
#include "translationcardview/TranslationResultElements.h"
#include "translationcardview/TranslationResultHeader.h"
#include "translationcardview/TranslationResultSections.h"

#include <QDir>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace tulvo::card_view_testing {

class TranslationResultViewTest : public CardViewFixture {
protected:
    void SetUp() override
    {
        preferences->setProviders({cloudEngine(QStringLiteral("alpha"), QStringLiteral("Alpha")),
                                   cloudEngine(QStringLiteral("beta"), QStringLiteral("Beta")),
                                   TranslationProviderConfiguration::onDevice()});
    }

    // One recognised block of `text`.
    static std::vector<TextBlock> blocks(const QString& text)
    {
        TextBlock block;
        block.text = text;
        block.pixelBox = QRectF(0, 0, 40, 20);
        block.lineHeight = 20;
        block.confidence = 1;
        return {block};
    }

    // Answers the last translation with `translated`, in the pair en → de.
    void answer(const QString& translated)
    {
        mainQueue->runPending();
        ASSERT_FALSE(work.textCalls.empty());
        TranslationService::Outcome outcome;
        outcome.results = {TranslationResult{QStringLiteral("0"), work.textCalls.back().text, translated,
                                             QStringLiteral("en"), QStringLiteral("de")}};
        outcome.pair = TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")};
        outcome.engineName = QStringLiteral("Alpha");
        outcome.providerID = QStringLiteral("alpha");
        work.textCalls.back().done(outcome);
        mainQueue->runPending();
    }
};

TEST_F(TranslationResultViewTest, TitleFollowsRecognitionAndTheRunningSeconds)
{
    makeRegionCard(TranslationCardLayout::vertical);
    model->start();
    EXPECT_EQ(view->headerTitle(), text("translate.card.recognizing"));
    // The hint waits for the ready phase even when the model wants it.
    ASSERT_TRUE(model->showsLanguageHint());
    EXPECT_EQ(view->languageHintRow(), nullptr);

    ASSERT_EQ(work.recognitions.size(), 1u);
    work.recognitions.back()(blocks(QStringLiteral("Hello")));
    mainQueue->runPending();
    ASSERT_TRUE(model->isTranslatingAnything());
    ASSERT_TRUE(model->pairLabel().isEmpty());
    EXPECT_EQ(view->headerTitle(), text("translate.card.translating"));
    clock->advance(1);
    EXPECT_EQ(model->elapsedSeconds(), 1);
    EXPECT_EQ(view->headerTitle(), text("translate.card.translating"));
    clock->advance(1);
    EXPECT_EQ(view->headerTitle(),
              localization->text(QStringLiteral("annotation.translate.running.elapsed"), 2));
    EXPECT_NE(view->languageHintRow(), nullptr);
}

TEST_F(TranslationResultViewTest, ACardWhoseRunEndedWithoutATranslationNoLongerSaysTranslating)
{
    const std::pair<const char*, TranslationError> endings[] = {
        {"the text is already in the target", TranslationError::targetUndecided(QStringLiteral("de"))},
        {"the engine failed", TranslationError::network(QStringLiteral("down"))},
    };
    for (const auto& [name, error] : endings) {
        SCOPED_TRACE(name);
        view.reset();
        model.reset();
        makeRegionCard(TranslationCardLayout::vertical);
        model->start();
        ASSERT_FALSE(work.recognitions.empty());
        work.recognitions.back()(blocks(QStringLiteral("Hallo")));
        mainQueue->runPending();
        ASSERT_FALSE(work.blockCalls.empty());
        ASSERT_EQ(view->headerTitle(), text("translate.card.translating"));
        // Every engine the card asked ends so.
        for (auto& call : work.blockCalls)
            call.done(std::unexpected(error));
        work.blockCalls.clear();
        mainQueue->runPending();
        ASSERT_FALSE(model->isTranslatingAnything());
        ASSERT_TRUE(model->pairLabel().isEmpty());
        EXPECT_EQ(view->headerTitle(), text("translate.sticker.title"));
        clock->advance(3);
        EXPECT_EQ(view->headerTitle(), text("translate.sticker.title")) << "no seconds count on";
    }
}

TEST_F(TranslationResultViewTest, ThePairLabelIsTheTitleEvenWhileEnginesRun)
{
    makeReadyCard(TranslationCardLayout::horizontal);
    ASSERT_FALSE(model->pairLabel().isEmpty());
    model->translateExpanded();
    mainQueue->runPending();
    clock->advance(3);
    ASSERT_TRUE(model->isTranslatingAnything());
    EXPECT_EQ(view->headerTitle(), model->pairLabel());
}

// An open card takes another interface language at once, in either layout: the pair in its title
// and the tooltips of all its buttons.
TEST_F(TranslationResultViewTest, AnOpenCardFollowsTheInterfaceLanguage)
{
    const auto table = [](const char* name) {
        return LocalizationManager::loadTable(
            QDir(LocalizationManager::buildTreeTableFolder()).filePath(QString::fromLatin1(name)));
    };
    const LocalizationManager::Table german = table("de.json");
    QSet<QString> englishOnly;
    for (const QString& text : table("en.json"))
        englishOnly.insert(text);
    for (const QString& text : german)
        englishOnly.remove(text);
    const auto tooltips = [&] {
        QStringList shown;
        for (const TranslationCardButton* button : view->findChildren<TranslationCardButton*>())
            if (button->isVisibleTo(view.get()) && !button->toolTip().isEmpty()) shown << button->toolTip();
        return shown;
    };

    for (const TranslationCardLayout layout : {TranslationCardLayout::vertical, TranslationCardLayout::horizontal}) {
        SCOPED_TRACE(int(layout));
        view.reset();
        model.reset();
        localization->apply(AppLanguage::en);
        makeReadyCard(layout);
        EXPECT_EQ(view->headerTitle(), u"English → German"_qs);
        const QStringList before = tooltips();
        ASSERT_TRUE(before.contains(u"Keep on Screen"_qs)) << before.join(u" | "_qs).toStdString();

        localization->apply(AppLanguage::de);
        EXPECT_EQ(model->pairLabel(), u"Englisch → Deutsch"_qs);
        EXPECT_EQ(view->headerTitle(), u"Englisch → Deutsch"_qs);
        const QStringList after = tooltips();
        EXPECT_EQ(after.size(), before.size());
        for (const QString& tip : after)
            EXPECT_FALSE(englishOnly.contains(tip)) << "still in English: " << tip.toStdString();
        EXPECT_TRUE(after.contains(german.value(u"translate.card.keep"_qs)));

        // The other layout, made before the change, shows the new language too.
        model->setLayout(layout == TranslationCardLayout::vertical ? TranslationCardLayout::horizontal
                                                                    : TranslationCardLayout::vertical);
        mainQueue->runPending();
        const QStringList switched = tooltips();
        EXPECT_GE(switched.size(), 3);
        for (const QString& tip : switched)
            EXPECT_FALSE(englishOnly.contains(tip)) << "still in English after the switch: " << tip.toStdString();
    }
}

TEST_F(TranslationResultViewTest, AnEmptyRecognitionShowsTheNoTextTitle)
{
    makeRegionCard(TranslationCardLayout::horizontal);
    model->start();
    work.recognitions.back()({});
    mainQueue->runPending();
    EXPECT_EQ(view->headerTitle(), text("translate.error.noText"));
    EXPECT_EQ(view->columns()->translationEditor()->placeholderText(), text("translate.card.emptyHint"));
}

TEST_F(TranslationResultViewTest, TheLayoutSwitchReachesTheWindowOnceATurnLaterAndComesBack)
{
    makeReadyCard(TranslationCardLayout::vertical);
    mainQueue->runPending();
    TranslationCardButton* button = view->header()->layoutButton();
    const QString firstSymbol = button->symbol();
    const QString firstTip = button->toolTip();
    EXPECT_EQ(firstTip, text("translate.card.layout.horizontal"));
    const size_t heightsBefore = fittedHeights.size();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(model->layout(), TranslationCardLayout::horizontal);
    EXPECT_EQ(preferences->cardLayout(), TranslationCardLayout::horizontal);
    // Not from inside the update: on the next turn of the main queue.
    EXPECT_EQ(layoutChanges, 0);
    mainQueue->runPending();
    EXPECT_EQ(layoutChanges, 1);
    EXPECT_TRUE(view->columns()->isVisible() || !view->isVisible());
    EXPECT_EQ(button->toolTip(), text("translate.card.layout.vertical"));
    // The side-by-side layout reports no content height.
    model->editSource(QStringLiteral("A much longer text\nover\nseveral\nlines"));
    mainQueue->runPending();
    EXPECT_EQ(fittedHeights.size(), heightsBefore);

    QTest::mouseClick(button, Qt::LeftButton);
    mainQueue->runPending();
    EXPECT_EQ(layoutChanges, 2);
    EXPECT_EQ(button->symbol(), firstSymbol);
    EXPECT_EQ(button->toolTip(), firstTip);
}

TEST_F(TranslationResultViewTest, TheStackedContentHeightIsReportedToTheWindowLater)
{
    makeReadyCard(TranslationCardLayout::vertical);
    view->show();
    EXPECT_TRUE(fittedHeights.empty());
    QCoreApplication::sendPostedEvents();
    mainQueue->runPending();
    ASSERT_FALSE(fittedHeights.empty());
    const double first = fittedHeights.back();
    EXPECT_GT(first, 0);
    // Closing the open engine section makes the content shorter.
    model->toggleSection(model->selectedProviderID());
    QCoreApplication::sendPostedEvents();
    mainQueue->runPending();
    QCoreApplication::sendPostedEvents();
    mainQueue->runPending();
    EXPECT_LT(fittedHeights.back(), first);
}

TEST_F(TranslationResultViewTest, KeepingTheCardOnScreenFillsThePinInTheVividAccentEvenWhenHovered)
{
    makeReadyCard(TranslationCardLayout::vertical);
    TranslationCardButton* keep = view->header()->keepButton();
    EXPECT_EQ(keep->symbol(), QStringLiteral("pin"));
    EXPECT_EQ(keep->toolTip(), text("translate.card.keep"));
    QTest::mouseClick(keep, Qt::LeftButton);
    EXPECT_TRUE(model->isKeptOnScreen());
    EXPECT_EQ(keep->symbol(), QStringLiteral("pin.fill"));
    EXPECT_EQ(keep->toolTip(), text("translate.card.unkeep"));
    view->header()->keepButton()->setAttribute(Qt::WA_UnderMouse);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(keep, &enter);
    ASSERT_EQ(view->hoveredButton(), QStringLiteral("keep"));
    EXPECT_EQ(keep->symbolColor(), view->theme().vividAccent());

    QTest::mouseClick(keep, Qt::LeftButton);
    EXPECT_FALSE(model->isKeptOnScreen());
    // Hovered and no longer kept: the primary text colour.
    EXPECT_EQ(keep->symbolColor(), view->theme().fgPrimary());
}

TEST_F(TranslationResultViewTest, HoverLeavingLateKeepsTheBoxEnteredMeanwhile)
{
    makeReadyCard(TranslationCardLayout::horizontal);
    QWidget* source = view->columns()->sourceBox();
    QWidget* translation = view->columns()->translationBox();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(source, &enter);
    EXPECT_EQ(view->hoveredPanel(), QStringLiteral("source"));
    QCoreApplication::sendEvent(translation, &enter);
    QCoreApplication::sendEvent(source, &leave);
    EXPECT_EQ(view->hoveredPanel(), QStringLiteral("translation"));
    EXPECT_TRUE(view->columns()->translationActions()->isRevealed());
    EXPECT_FALSE(view->columns()->sourceActions()->isRevealed());
    QCoreApplication::sendEvent(translation, &leave);
    EXPECT_EQ(view->hoveredPanel(), std::nullopt);
}

TEST_F(TranslationResultViewTest, TheLanguageMenuMarksOnlyAnExactCodeAndGuardsSetAsDefault)
{
    struct Case {
        QString sessionTarget;
        std::optional<QString> checked;
        bool setDefaultEnabled;
    };
    // The stored target is "de".
    const std::vector<Case> cases = {
        {QStringLiteral("fr"), QStringLiteral("fr"), true},
        {QStringLiteral("de"), QStringLiteral("de"), false},
        // Another region: the same language as the default, and no listed code matches.
        {QStringLiteral("de-AT"), std::nullopt, false},
        {QStringLiteral("ZH-HANS"), std::nullopt, true},
    };
    makeRegionCard(TranslationCardLayout::vertical);
    for (const Case& c : cases) {
        work.target = c.sessionTarget;
        std::optional<QString> checked;
        int checkedCount = 0;
        const auto entries = view->languageMenuEntries();
        EXPECT_EQ(entries.size(), 20u);
        for (const auto& entry : entries) {
            if (entry.checked) {
                checked = entry.code;
                ++checkedCount;
            }
        }
        EXPECT_LE(checkedCount, 1) << c.sessionTarget.toStdString();
        EXPECT_EQ(checked, c.checked) << c.sessionTarget.toStdString();
        EXPECT_EQ(view->setDefaultEnabled(), c.setDefaultEnabled) << c.sessionTarget.toStdString();
        QMenu* menu = view->header()->languageMenu();
        EXPECT_EQ(menu->actions().back()->isEnabled(), c.setDefaultEnabled);
    }
}

TEST_F(TranslationResultViewTest, ChoosingATargetDropsEveryOutputAndTranslatesAgainEvenForTheCurrentOne)
{
    makeReadyCard(TranslationCardLayout::vertical);
    model->translateExpanded();
    mainQueue->runPending();
    answer(QStringLiteral("Hallo Welt"));
    ASSERT_TRUE(model->hasResult(QStringLiteral("alpha")));
    const size_t callsBefore = work.textCalls.size();
    const QString current = view->currentTarget();
    ASSERT_EQ(current, QStringLiteral("de"));

    QMenu* menu = view->header()->languageMenu();
    QAction* same = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == current) same = action;
    }
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->isChecked());
    same->trigger();
    mainQueue->runPending();
    EXPECT_EQ(work.target, current);
    EXPECT_FALSE(model->hasResult(QStringLiteral("alpha")));
    EXPECT_GT(work.textCalls.size(), callsBefore);
    EXPECT_FALSE(model->showsLanguageHint());
}

TEST_F(TranslationResultViewTest, SourceEditsMarkTheSourceAndReturnTranslatesTheEditedText)
{
    makeRegionCard(TranslationCardLayout::horizontal);
    model->start();
    work.recognitions.back()(blocks(QStringLiteral("Hello")));
    mainQueue->runPending();
    TranslationCardEditor* editor = view->columns()->sourceEditor();
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("Hello"));
    EXPECT_FALSE(view->columns()->sourceTitle()->showsEdited());

    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" there"));
    EXPECT_EQ(model->sourceDraft(), QStringLiteral("Hello there"));
    EXPECT_TRUE(view->columns()->sourceTitle()->showsEdited());

    // Shift+Return is a line break; Return translates the edited text again.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(model->sourceDraft(), QStringLiteral("Hello there\n"));
    const size_t before = work.textCalls.size();
    QTest::keyClick(editor, Qt::Key_Return);
    mainQueue->runPending();
    ASSERT_GT(work.textCalls.size(), before);
    EXPECT_EQ(work.textCalls.back().text, QStringLiteral("Hello there"));

    // Typing the recognised text back removes the mark.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Hello"));
    EXPECT_FALSE(model->sourceWasEdited());
    EXPECT_FALSE(view->columns()->sourceTitle()->showsEdited());
}

TEST_F(TranslationResultViewTest, TheViewsDeferredWindowCallsNeverRunAfterItIsGone)
{
    makeReadyCard(TranslationCardLayout::vertical);
    int calls = 0;
    view->fitToContentHeight = [&](double) { ++calls; };
    view->applyLayoutChange = [&] { ++calls; };
    model->setLayout(TranslationCardLayout::horizontal);
    view.reset();
    mainQueue->runPending();
    EXPECT_EQ(calls, 0);
}

} // namespace tulvo::card_view_testing
