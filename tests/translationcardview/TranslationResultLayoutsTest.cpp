// The card's two layouts: the side-by-side columns (engine tabs, the body by the selected engine's
// status, the column buttons) and the stacked engine sections (order, badges, bodies, heights, and
// the stored order after a reorder).

#include "CardViewFixture.h"

#include "fakes/FakeTranslationCardWork.h"
#include "translationcardview/TranslationResultColumns.h"
#include "translationcardview/TranslationResultElements.h"
#include "translationcardview/TranslationResultSections.h"
#include "ui/VerticalReorderList.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace tulvo::card_view_testing {

class TranslationResultLayoutsTest : public CardViewFixture {
protected:
    void SetUp() override
    {
        preferences->setProviders({cloudEngine(QStringLiteral("alpha"), QStringLiteral("Alpha")),
                                   cloudEngine(QStringLiteral("beta"), QStringLiteral("Beta")),
                                   cloudEngine(QStringLiteral("gamma"), QStringLiteral("Gamma")),
                                   TranslationProviderConfiguration::onDevice()});
    }

    void hover(QWidget* widget)
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(widget, &enter);
    }

    QStringList sectionIDs() const
    {
        QStringList ids;
        for (const TranslationCardEngineSection* section : view->sections()->engineSections())
            ids << section->engine().id;
        return ids;
    }
};

TEST_F(TranslationResultLayoutsTest, TheTranslationColumnFollowsTheSelectedEnginesStatus)
{
    makeReadyCard(TranslationCardLayout::horizontal);
    TranslationResultColumns* columns = view->columns();
    EXPECT_EQ(columns->translationBody(), TranslationResultColumns::Body::editor);
    EXPECT_EQ(columns->translationEditor()->toPlainText(), QStringLiteral("Hallo Welt"));

    // Running with nothing streamed yet: the running line, counting from two seconds on.
    model->translateExpanded();
    mainQueue->runPending();
    ASSERT_FALSE(work.textCalls.empty());
    EXPECT_EQ(columns->translationBody(), TranslationResultColumns::Body::running);
    EXPECT_EQ(columns->statusLine()->text(), text("annotation.translate.running"));
    clock->advance(2);
    EXPECT_EQ(columns->statusLine()->text(),
              localization->text(QStringLiteral("annotation.translate.running.elapsed"), 2));
    // The first streamed characters bring the editor back while the engine still runs.
    work.textCalls.back().onPartial(QStringLiteral("Hal"));
    mainQueue->runPending();
    EXPECT_EQ(columns->translationBody(), TranslationResultColumns::Body::editor);
    EXPECT_EQ(columns->translationEditor()->toPlainText(), QStringLiteral("Hal"));

    // A failure shows its message itself.
    work.textCalls.back().done(std::unexpected(TranslationError::network(QStringLiteral("offline"))));
    mainQueue->runPending();
    EXPECT_EQ(columns->translationBody(), TranslationResultColumns::Body::failed);
    EXPECT_EQ(columns->failureLabel()->text(), QStringLiteral("The engine failed."));
}

TEST_F(TranslationResultLayoutsTest, ColumnButtonsShowOnlyForVisibleTextAndTheCopyTickStaysInItsColumn)
{
    makeReadyCard(TranslationCardLayout::horizontal, QStringLiteral("  \n "), QStringLiteral("  Hallo  "));
    TranslationResultColumns* columns = view->columns();
    hover(columns->sourceBox());
    EXPECT_FALSE(columns->sourceActions()->isRevealed());
    hover(columns->translationBox());
    ASSERT_TRUE(columns->translationActions()->isRevealed());

    QTest::mouseClick(columns->translationActions()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(copied, std::vector<QString>{QStringLiteral("Hallo")});
    EXPECT_EQ(columns->translationActions()->copyButton()->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(columns->sourceActions()->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
    // The tick lasts as long as the model keeps it.
    clock->advance(TranslationResultModel::kCopiedSeconds);
    mainQueue->runPending();
    EXPECT_EQ(columns->translationActions()->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
}

TEST_F(TranslationResultLayoutsTest, EveryEngineGetsATabAndAnEngineThatCannotRunIsDimmedButSelectable)
{
    work.notReady = {QStringLiteral("gamma")};
    makeReadyCard(TranslationCardLayout::horizontal);
    TranslationCardEngineTabs* tabs = view->columns()->tabs();
    const auto all = tabs->tabs();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].id, QStringLiteral("alpha"));
    EXPECT_TRUE(all[0].selected);
    EXPECT_EQ(tabs->foreground(all[0]), view->theme().accentInk());
    EXPECT_EQ(tabs->fill(all[0]), view->theme().vividAccent());
    EXPECT_EQ(tabs->foreground(all[2]), view->theme().fgTertiary());
    EXPECT_EQ(tabs->tooltip(all[2]),
              localization->text(QStringLiteral("translate.provider.notReady"), QStringLiteral("Gamma")));
    EXPECT_EQ(tabs->tooltip(all[1]),
              localization->text(QStringLiteral("translate.card.tab.help"), QStringLiteral("Beta")));
    // Tabs do not overlap.
    EXPECT_LE(all[0].rect.right(), all[1].rect.left());

    QTest::mouseClick(tabs, Qt::LeftButton, {}, all[2].rect.center().toPoint());
    EXPECT_EQ(model->selectedProviderID(), QStringLiteral("gamma"));
}

TEST_F(TranslationResultLayoutsTest, SectionsFollowTheEngineListAndAReorderIsStoredAndMovesTheDefault)
{
    makeReadyCard(TranslationCardLayout::vertical);
    EXPECT_EQ(sectionIDs(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                         QStringLiteral("gamma"), QStringLiteral("apple")}));
    auto sections = view->sections()->engineSections();
    EXPECT_TRUE(sections[0]->showsDefaultBadge());
    EXPECT_FALSE(sections[2]->showsDefaultBadge());
    EXPECT_TRUE(sections[0]->isPrimary());

    // The drag's commit: the third engine to the top.
    view->sections()->engineList()->onCommit(2, 0);
    EXPECT_EQ(preferences->providers().front().id, QStringLiteral("gamma"));
    EXPECT_EQ(sectionIDs(), (QStringList{QStringLiteral("gamma"), QStringLiteral("alpha"),
                                         QStringLiteral("beta"), QStringLiteral("apple")}));
    sections = view->sections()->engineSections();
    EXPECT_TRUE(sections[0]->showsDefaultBadge());
    EXPECT_TRUE(sections[0]->isPrimary());
    EXPECT_FALSE(sections[1]->showsDefaultBadge());
    EXPECT_FALSE(sections[1]->isPrimary());
    // The move changes no open state or draft.
    EXPECT_EQ(sections[1]->body(), TranslationCardEngineSection::Body::box);
    EXPECT_EQ(sections[1]->editor()->toPlainText(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(sections[0]->body(), TranslationCardEngineSection::Body::closed);
}

TEST_F(TranslationResultLayoutsTest, SectionBodiesAndBadgesFollowEachEnginesStatus)
{
    makeReadyCard(TranslationCardLayout::vertical);
    auto sections = view->sections()->engineSections();
    EXPECT_EQ(sections[0]->badge(), TranslationCardEngineSection::Badge::dot);
    EXPECT_EQ(sections[1]->badge(), TranslationCardEngineSection::Badge::none);
    EXPECT_EQ(sections[1]->body(), TranslationCardEngineSection::Body::closed);

    // Opening a section runs its engine: spinner and running line until text arrives.
    QTest::mouseClick(sections[1]->header(), Qt::LeftButton, {}, QPoint(60, 10));
    mainQueue->runPending();
    ASSERT_EQ(work.textCalls.size(), 1u);
    EXPECT_EQ(work.textCalls.back().configuration->id, QStringLiteral("beta"));
    EXPECT_EQ(sections[1]->badge(), TranslationCardEngineSection::Badge::spinner);
    EXPECT_EQ(sections[1]->body(), TranslationCardEngineSection::Body::running);
    work.textCalls.back().onPartial(QStringLiteral("Hal"));
    mainQueue->runPending();
    EXPECT_EQ(sections[1]->body(), TranslationCardEngineSection::Body::box);
    EXPECT_EQ(sections[1]->badge(), TranslationCardEngineSection::Badge::spinner);

    // Closed while running: the badge keeps spinning in the closed header.
    QTest::keyClick(sections[1]->header(), Qt::Key_Space);
    EXPECT_EQ(sections[1]->body(), TranslationCardEngineSection::Body::closed);
    EXPECT_EQ(sections[1]->badge(), TranslationCardEngineSection::Badge::spinner);
    work.textCalls.back().done(std::unexpected(TranslationError::network(QStringLiteral("offline"))));
    mainQueue->runPending();
    EXPECT_EQ(sections[1]->badge(), TranslationCardEngineSection::Badge::warning);
}

TEST_F(TranslationResultLayoutsTest, ASectionIsHeadedByTheEngineThatAnsweredAndAMissingPairNamesItsPackage)
{
    preferences->setProviders({TranslationProviderConfiguration::onDevice(),
                               cloudEngine(QStringLiteral("loop"), QStringLiteral("Loopback"))});
    const QString onDeviceName = text("translate.kind.apple");
    for (const TranslationCardLayout layout :
         {TranslationCardLayout::vertical, TranslationCardLayout::horizontal}) {
        view.reset();
        model.reset();
        work.textCalls.clear();
        makeReadyCard(layout);
        model->translateExpanded();
        mainQueue->runPending();
        ASSERT_FALSE(work.textCalls.empty());
        ASSERT_EQ(work.textCalls.back().configuration->id, QStringLiteral("apple"));

        // The on-device engine lacked the pair and the loopback engine answered in its place.
        TranslationService::Outcome outcome;
        outcome.results = {TranslationResult{QStringLiteral("0"), work.textCalls.back().text,
                                             QStringLiteral("Hallo Welt"), QStringLiteral("en"),
                                             QStringLiteral("de")}};
        outcome.pair = TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")};
        outcome.engineName = QStringLiteral("Loopback");
        outcome.providerID = QStringLiteral("apple");
        outcome.answeredBy = QStringLiteral("loop");
        work.textCalls.back().done(outcome);
        mainQueue->runPending();
        if (layout == TranslationCardLayout::vertical) {
            const auto sections = view->sections()->engineSections();
            ASSERT_EQ(sections[0]->engine().id, QStringLiteral("apple"));
            EXPECT_EQ(sections[0]->nameLabel()->text(), QStringLiteral("Loopback"));
            EXPECT_TRUE(sections[0]->defaultLabel()->isHidden()) << "no \"Default\" by another engine's text";
        } else {
            const auto tabs = view->columns()->tabs()->tabs();
            ASSERT_FALSE(tabs.empty());
            EXPECT_EQ(tabs[0].name, QStringLiteral("Loopback"));
        }

        // Answered by the on-device engine itself, its own name heads its text.
        model->translateExpanded();
        mainQueue->runPending();
        outcome.engineName = onDeviceName;
        outcome.answeredBy = QStringLiteral("apple");
        work.textCalls.back().done(outcome);
        mainQueue->runPending();
        if (layout == TranslationCardLayout::vertical) {
            const auto sections = view->sections()->engineSections();
            EXPECT_EQ(sections[0]->nameLabel()->text(), onDeviceName);
            EXPECT_FALSE(sections[0]->defaultLabel()->isHidden());
        } else {
            EXPECT_EQ(view->columns()->tabs()->tabs()[0].name, onDeviceName);
        }

        // A pair Debian packages but this system lacks: the package to install, nothing to press.
        model->translateExpanded();
        mainQueue->runPending();
        work.textCalls.back().done(std::unexpected(TranslationError::languagePackMissing(
            QStringLiteral("en"), QStringLiteral("gl"), QStringLiteral("apertium-en-gl"))));
        mainQueue->runPending();
        TranslationCardPackPrompt* prompt = layout == TranslationCardLayout::vertical
                                                ? view->sections()->engineSections()[0]->packPrompt()
                                                : view->columns()->packPrompt();
        EXPECT_TRUE(prompt->message().contains(QStringLiteral("apertium-en-gl")))
            << prompt->message().toStdString();
        EXPECT_TRUE(prompt->message().startsWith(
            localization->text(QStringLiteral("translate.error.packMissing"), QStringLiteral("English"),
                               QStringLiteral("Galician"))))
            << prompt->message().toStdString();
        EXPECT_TRUE(prompt->findChildren<QAbstractButton*>().empty()) << "no button that installs nothing";
    }
}

TEST_F(TranslationResultLayoutsTest, TypingInAnotherEnginesBoxChangesOnlyItsText)
{
    makeReadyCard(TranslationCardLayout::vertical);
    auto sections = view->sections()->engineSections();
    // The second engine opens, runs and is selected; the first keeps its finished text, which has no
    // result of a run behind it.
    QTest::mouseClick(sections[1]->header(), Qt::LeftButton, {}, QPoint(60, 10));
    mainQueue->runPending();
    ASSERT_EQ(work.textCalls.size(), 1u);
    work.textCalls.back().done(
        FakeTranslationCardWork::outcome(QStringLiteral("Hallo Beta"), QStringLiteral("beta")));
    mainQueue->runPending();
    ASSERT_EQ(model->selectedProviderID(), QStringLiteral("beta"));
    ASSERT_FALSE(model->hasResult(QStringLiteral("alpha")));

    TranslationCardEditor* alpha = sections[0]->editor();
    alpha->moveCursor(QTextCursor::End);
    QTest::keyClicks(alpha, QStringLiteral("!"));
    mainQueue->runPending();
    EXPECT_EQ(model->drafts().at(QStringLiteral("alpha")), QStringLiteral("Hallo Welt!"));
    EXPECT_EQ(model->drafts().at(QStringLiteral("beta")), QStringLiteral("Hallo Beta"));
    // The selection stays, and nothing is translated again over what was typed.
    EXPECT_EQ(model->selectedProviderID(), QStringLiteral("beta"));
    EXPECT_EQ(model->status(QStringLiteral("alpha")), TranslationResultModel::EngineStatus::ready());
    EXPECT_EQ(work.textCalls.size(), 1u);
    EXPECT_EQ(alpha->toPlainText(), QStringLiteral("Hallo Welt!"));
}

TEST_F(TranslationResultLayoutsTest, EditorHeightsStayInTheirBounds)
{
    makeReadyCard(TranslationCardLayout::vertical, QString(), QString());
    view->show();
    TranslationResultSections* sections = view->sections();
    EXPECT_EQ(sections->sourceEditor()->height(), int(TranslationResultSections::kMinimumSourceHeight));
    model->editSource(QString(QStringLiteral("A line of source text\n")).repeated(40));
    mainQueue->runPending();
    EXPECT_EQ(sections->sourceEditor()->height(), int(TranslationResultSections::kMaximumSourceHeight));

    TranslationCardEngineSection* first = sections->engineSections().front();
    EXPECT_GE(first->editorHeight(), int(TranslationCardEngineSection::kMinimumEditorHeight));
    const int shortHeight = first->editorHeight();
    model->editTranslation(QString(QStringLiteral("Eine Zeile Übersetzung\n")).repeated(30));
    mainQueue->runPending();
    // As high as its text, with no upper limit.
    EXPECT_GT(first->editorHeight(), int(TranslationResultSections::kMaximumSourceHeight));
    EXPECT_GT(first->editorHeight(), shortHeight);
    view->hide();
}

TEST_F(TranslationResultLayoutsTest, OnlyTheEngineWithVisibleTextOffersPinAndCopyAndAltPinsBoth)
{
    makeReadyCard(TranslationCardLayout::vertical, QStringLiteral(" "), QStringLiteral("Hallo"));
    TranslationResultSections* sections = view->sections();
    hover(sections->sourceSection());
    EXPECT_FALSE(sections->sourceActions()->isRevealed());
    TranslationCardEngineSection* first = sections->engineSections().front();
    hover(first);
    ASSERT_TRUE(first->actions()->isRevealed());
    // A plain click pins the translation; with Alt held, source and translation together.
    QTest::mouseClick(first->actions()->pinButton(), Qt::LeftButton);
    modifiers = Qt::AltModifier;
    model->editSource(QStringLiteral("Hello"));
    QTest::mouseClick(first->actions()->pinButton(), Qt::LeftButton);
    EXPECT_EQ(pinnedTexts, (std::vector<QString>{QStringLiteral("Hallo"), QStringLiteral("Hello\n\nHallo")}));
    QTest::mouseClick(first->actions()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(copied, std::vector<QString>{QStringLiteral("Hallo")});
    EXPECT_EQ(first->actions()->copyButton()->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(sections->sourceActions()->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
}

} // namespace tulvo::card_view_testing
