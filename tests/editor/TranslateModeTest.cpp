// Translate mode of the editor over the real pipeline (recognizer and translation service faked):
// the toggle's branches, a run from start to ready with its log, superseded runs, failures and the
// language-pack retry, the elapsed-seconds ticker, the engine switch; and the translated elements it
// leaves: locked sizes kept, one undo step, hiding, copying, the dictionary look-up.

#include "TranslatingEditorFixture.h"

namespace tulvo::editor_testing {

using TranslateModeTest = TranslatingEditorFixture;

TEST_F(TranslateModeTest, TheEditorStartsOnTheFirstEngineOfTheUsersOrderThatCanBeUsed)
{
    const QString onDevice = TranslationProviderConfiguration::onDevice().id;
    const auto cloud =
        engine(QStringLiteral("cloud"), TranslationProviderConfiguration::Kind::chatCompletions);
    const auto keyless =
        engine(QStringLiteral("keyless"), TranslationProviderConfiguration::Kind::chatCompletions);
    struct Case {
        const char* name;
        std::vector<TranslationProviderConfiguration> engines;
        std::set<QString> ready;
        QString expected;
    };
    const Case cases[] = {
        {"the first engine when it can be used", {cloud, keyless}, {u"cloud"_qs, u"keyless"_qs}, u"cloud"_qs},
        // The on-device engine leads the list, as it does for a user who added a cloud engine, but
        // this system lacks it.
        {"past an on-device engine the system lacks",
         {TranslationProviderConfiguration::onDevice(), cloud},
         {u"cloud"_qs},
         u"cloud"_qs},
        {"past an engine without its key", {keyless, cloud}, {u"cloud"_qs}, u"cloud"_qs},
        {"the first engine when none can be used", {keyless, cloud}, {}, u"keyless"_qs},
        {"the on-device engine without engines", {}, {}, onDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.engines = c.engines;
        host.readyIDs = c.ready;
        AnnotationEditorController opened(AnnotationDocument(baseImage, 1, std::nullopt, {}),
                                          translatingServices(), std::nullopt, false);
        EXPECT_EQ(opened.translateProviderID(), c.expected);
    }
}

TEST_F(TranslateModeTest, ToggleEntersTheModeAndARunEndsReadyWithItsLog)
{
    editor().supportsOCR = true;
    editor().toggleOCRMode();
    editor().setTool(AnnotationTool::arrow);
    editor().toggleTranslate();
    settle();

    EXPECT_TRUE(editor().translateMode());
    EXPECT_FALSE(editor().ocrMode());
    EXPECT_EQ(editor().tool(), AnnotationTool::select);
    EXPECT_EQ(editor().translateState->phase, Phase::running);
    ASSERT_EQ(translator.calls.size(), 1u);
    EXPECT_EQ(translator.calls[0].requests[0].text, QStringLiteral("Hello there"));
    EXPECT_TRUE(translator.calls[0].options.userInitiated);
    ASSERT_TRUE(translator.calls[0].options.configuration);
    EXPECT_EQ(translator.calls[0].options.configuration->id, QStringLiteral("cloud"));

    answer(0);
    EXPECT_EQ(editor().translateState(),
              editor::TranslateState::ready(1, 0, QStringLiteral("en → de"), QStringLiteral("Fake engine")));
    EXPECT_EQ(editor().lastTranslationPair(),
              (TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")}));
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_EQ(blocks()[0].target, QStringLiteral("HELLO THERE"));
    EXPECT_TRUE(editor().canUndo());
    EXPECT_TRUE(editor().showsTranslateRow());

    const QString log = host.logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("note  toolbar translate tapped (editor 1000x800px)")));
    EXPECT_TRUE(log.contains(QStringLiteral("BEGIN editor")));
    EXPECT_TRUE(log.contains(QStringLiteral("1000x800px via cloud")));
    EXPECT_TRUE(log.contains(QStringLiteral("1 element(s) + canvas invalidate in")));
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral("ok en → de via Fake engine")});
}

TEST_F(TranslateModeTest, ToggleWhileRunningTurnsTheModeOffButTheRunFinishes)
{
    editor().toggleTranslate();
    settle();
    editor().toggleTranslate();
    EXPECT_FALSE(editor().translateMode());
    EXPECT_EQ(editor().translateState->phase, Phase::running);

    answer(0);
    EXPECT_EQ(editor().translateState->phase, Phase::ready);
    EXPECT_TRUE(editor().hasTranslations());
    EXPECT_FALSE(editor().translateMode());
}

TEST_F(TranslateModeTest, ToggleHidesShownTranslationsAndShowsThemAgainWithoutTranslating)
{
    editor().toggleTranslate();
    settle();
    answer(0);
    ASSERT_TRUE(editor().translationsShown());

    editor().toggleTranslate();
    EXPECT_FALSE(editor().translateMode());
    EXPECT_TRUE(editor().translationsHidden());

    editor().toggleTranslate();
    settle();
    EXPECT_TRUE(editor().translateMode());
    EXPECT_TRUE(editor().translationsShown());
    EXPECT_EQ(translator.calls.size(), 1u);
}

TEST_F(TranslateModeTest, ToggleAfterAFailedRunTranslatesAgain)
{
    editor().toggleTranslate();
    settle();
    translator.fail(TranslationError::network(QStringLiteral("offline")));
    settle();
    ASSERT_EQ(editor().translateState(),
              editor::TranslateState::failed(QStringLiteral("error:network(offline)")));
    ASSERT_TRUE(editor().translateMode());

    editor().toggleTranslate();
    settle();
    EXPECT_TRUE(editor().translateMode());
    EXPECT_EQ(editor().translateState->phase, Phase::running);
    EXPECT_EQ(translator.calls.size(), 2u);
}

TEST_F(TranslateModeTest, ToggleDoesNothingWithoutSupport)
{
    editor().supportsTranslation = false;
    editor().toggleTranslate();
    settle();
    EXPECT_FALSE(editor().translateMode());
    EXPECT_TRUE(translator.calls.empty());
}

TEST_F(TranslateModeTest, ASupersededRunIsLoggedCancelledAndItsLateAnswerDropped)
{
    startRun();
    advance(1);
    startRun();
    ASSERT_EQ(translator.calls.size(), 2u);
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral("cancelled")});
    EXPECT_EQ(editor().translateElapsedSeconds(), 0);

    // The old run answers late: nothing of it reaches the document or the state.
    answer(0, QStringLiteral(" OLD"));
    EXPECT_EQ(editor().translateState->phase, Phase::running);
    EXPECT_FALSE(editor().hasTranslations());
    advance(1);
    EXPECT_EQ(editor().translateElapsedSeconds(), 1);

    answer(1);
    EXPECT_EQ(editor().translateState->phase, Phase::ready);
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_EQ(blocks()[0].target, QStringLiteral("HELLO THERE"));
    EXPECT_EQ(outcomes(),
              (QStringList{QStringLiteral("cancelled"), QStringLiteral("ok en → de via Fake engine")}));
}

TEST_F(TranslateModeTest, TheTickerCountsOnlyWhileRunningAndRestartsAtZero)
{
    startRun();
    advance(1);
    EXPECT_EQ(editor().translateElapsedSeconds(), 1);
    advance(1);
    EXPECT_EQ(editor().translateElapsedSeconds(), 2);

    answer(0);
    advance(3);
    EXPECT_EQ(editor().translateElapsedSeconds(), 2);

    startRun();
    EXPECT_EQ(editor().translateElapsedSeconds(), 0);
    advance(1);
    EXPECT_EQ(editor().translateElapsedSeconds(), 1);
}

TEST_F(TranslateModeTest, FailuresEndInTheirStatesAndLogLines)
{
    struct Case {
        const char* name;
        std::function<void(FakePipelineTranslating&)> fail;
        editor::TranslateState state;
        QString outcome;
    };
    const std::vector<Case> cases{
        {"provider error",
         [](FakePipelineTranslating& translator) {
             translator.fail(TranslationError::provider(QStringLiteral("quota")));
         },
         editor::TranslateState::failed(QStringLiteral("error:provider(quota)")),
         QStringLiteral("failed: provider(quota)")},
        {"missing pack",
         [](FakePipelineTranslating& translator) {
             translator.fail(TranslationError::languagePackMissing(std::nullopt, QStringLiteral("ja")));
         },
         editor::TranslateState::needsLanguagePack(std::nullopt, QStringLiteral("ja")),
         QStringLiteral("needs language pack auto→ja")},
        {"missing pack a package provides",
         [](FakePipelineTranslating& translator) {
             translator.fail(TranslationError::languagePackMissing(QStringLiteral("en"), QStringLiteral("gl"),
                                                                   QStringLiteral("apertium-en-gl")));
         },
         editor::TranslateState::needsLanguagePack(QStringLiteral("en"), QStringLiteral("gl"),
                                                   QStringLiteral("apertium-en-gl")),
         QStringLiteral("needs language pack en→gl")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto before = outcomes().size();
        startRun();
        test.fail(translator);
        settle();
        EXPECT_EQ(editor().translateState(), test.state);
        ASSERT_EQ(outcomes().size(), before + 1);
        EXPECT_EQ(outcomes().back(), test.outcome);
        // The ticker stopped with the run.
        const int seconds = editor().translateElapsedSeconds();
        advance(2);
        EXPECT_EQ(editor().translateElapsedSeconds(), seconds);
    }
}

TEST_F(TranslateModeTest, AnImageWithoutTextFailsWithNothingToTranslate)
{
    recognizeLines({});
    startRun();
    EXPECT_TRUE(translator.calls.empty());
    EXPECT_EQ(editor().translateState(),
              editor::TranslateState::failed(QStringLiteral("error:nothingToTranslate")));
}

TEST_F(TranslateModeTest, UnavailableTranslationFailsAtOnceAndLeavesTheRunUnderWay)
{
    startRun();
    advance(1);
    host.available = false;
    editor().translateNow();
    EXPECT_EQ(editor().translateState(),
              editor::TranslateState::failed(QStringLiteral("unavailable-message")));
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral("unavailable")});
    EXPECT_EQ(translator.calls.size(), 1u);
}

TEST_F(TranslateModeTest, SwitchingEngines)
{
    startRun();
    answer(0);

    // The engine in use while ready: nothing.
    editor().switchTranslateProvider(host.engines[0]);
    settle();
    EXPECT_EQ(translator.calls.size(), 1u);

    // An engine without its key: a run under way is cancelled and the state fails.
    startRun();
    editor().switchTranslateProvider(host.engines[1]);
    EXPECT_EQ(editor().translateProviderID(), QStringLiteral("keyless"));
    EXPECT_EQ(editor().translateState(),
              editor::TranslateState::failed(QStringLiteral("translate.provider.notReady(keyless)")));
    const int seconds = editor().translateElapsedSeconds();
    advance(2);
    EXPECT_EQ(editor().translateElapsedSeconds(), seconds);
    answer(1, QStringLiteral(" LATE"));
    EXPECT_EQ(editor().translateState->phase, Phase::failed);

    // A usable engine translates again with it.
    editor().switchTranslateProvider(host.engines[0]);
    settle();
    ASSERT_EQ(translator.calls.size(), 3u);
    EXPECT_EQ(translator.calls[2].options.configuration->id, QStringLiteral("cloud"));
}

TEST_F(TranslateModeTest, RetranslateSetsTheSessionTargetAndRunsAgain)
{
    editor().retranslate(QStringLiteral("ja"));
    settle();
    EXPECT_EQ(host.sessionOverride, QStringLiteral("ja"));
    EXPECT_EQ(translator.calls.size(), 1u);
}

TEST_F(TranslateModeTest, ALateAnswerAfterTheEditorClosedIsLoggedAsDropped)
{
    startRun();
    closeEditor();
    answer(0);
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral("finished but dropped (editor closed or superseded)")});
}

// ---- The translated elements a run leaves

TEST_F(TranslateModeTest, ARunKeepsLockedSizesOtherElementsAndIsOneUndoStep)
{
    recognizeLines({line(QStringLiteral("Hello there"), 100, 100, 300, 30),
                    line(QStringLiteral("Second block"), 100, 500, 300, 30)});
    startRun();
    answer(0);
    ASSERT_EQ(blocks().size(), 2u);
    const double laidOutSize = editor().document->elements[1].style.fontSize;

    // The user fixes the first block's size; a rectangle is drawn on top.
    editor().document.modify([](AnnotationDocument& document) {
        auto& element = document.elements[0];
        annotation::TranslatedBlock block = *element.kind.translatedBlock();
        block.fontSizeLocked = true;
        element.kind = AnnotationKind::translatedText(block);
        element.style.fontSize = 18;
    });
    const AnnotationElement rectangle{QUuid::createUuid(), AnnotationKind::rectangle(),
                                      Geometry::rect({10, 10, 50, 50}), AnnotationStyle::defaultStyle()};
    editor().document.modify([&](AnnotationDocument& document) { document.elements.push_back(rectangle); });
    const std::vector<AnnotationElement> before = editor().document->elements;
    editor().selectedID = before[0].id;

    startRun();
    answer(1, QStringLiteral("!"));
    const auto& after = editor().document->elements;
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], rectangle);
    EXPECT_EQ(after[1].kind.translatedBlock()->target, QStringLiteral("HELLO THERE!"));
    EXPECT_EQ(after[1].style.fontSize, 18);
    EXPECT_TRUE(after[1].kind.translatedBlock()->fontSizeLocked);
    EXPECT_EQ(after[2].style.fontSize, laidOutSize);
    EXPECT_FALSE(after[2].kind.translatedBlock()->fontSizeLocked);
    EXPECT_FALSE(editor().selectedID().has_value());

    editor().performUndo();
    EXPECT_EQ(editor().document->elements, before);
}

TEST_F(TranslateModeTest, HidingDropsTranslatedElementsFromTheSelectionForGood)
{
    startRun();
    answer(0);
    const QUuid translated = editor().translatedElementIDs().at(0);
    editor().selectedID = translated;
    const int changesBefore = changes;

    editor().setTranslationsHidden(true);
    EXPECT_TRUE(editor().translationsHidden());
    EXPECT_FALSE(editor().selectedID().has_value());
    EXPECT_GT(changes, changesBefore);

    editor().setTranslationsHidden(false);
    EXPECT_TRUE(editor().translationsShown());
    EXPECT_FALSE(editor().selectedID().has_value());
}

TEST_F(TranslateModeTest, CopyingTranslations)
{
    EXPECT_FALSE(editor().copyTranslations());
    EXPECT_TRUE(clipboard.written.isEmpty());

    recognizeLines({line(QStringLiteral("Hello there"), 100, 100, 300, 30),
                    line(QStringLiteral("Second block"), 100, 500, 300, 30)});
    startRun();
    answer(0);
    editor().setTranslationsHidden(true);
    EXPECT_TRUE(editor().copyTranslations());
    EXPECT_EQ(clipboard.written, QStringList{QStringLiteral("HELLO THERE\nSECOND BLOCK")});

    clipboard.refusesWrites = true;
    EXPECT_FALSE(editor().copyTranslations());
}

TEST_F(TranslateModeTest, OneRecognisedWordIsLookedUpAndOnlyTheNewestAnswerCounts)
{
    recognizeLines({line(QStringLiteral("Apple"), 100, 100, 200, 30)});
    startRun();
    answer(0);
    ASSERT_EQ(host.lookUps.size(), 1u);
    EXPECT_EQ(host.lookUps[0].text, QStringLiteral("Apple"));

    DictionaryEntry entry;
    entry.headword = QStringLiteral("apple");
    host.lookUps[0].done(entry);
    EXPECT_EQ(editor().dictionary(), entry);

    // Two words: no look-up, the entry goes.
    recognizeLines({line(QStringLiteral("Two words"), 100, 100, 200, 30)});
    startRun();
    answer(1);
    EXPECT_EQ(host.lookUps.size(), 1u);
    EXPECT_FALSE(editor().dictionary().has_value());

    // A look-up that answers after a newer one started is not shown.
    recognizeLines({line(QStringLiteral("Pear"), 100, 100, 200, 30)});
    startRun();
    answer(2);
    recognizeLines({line(QStringLiteral("Plum"), 100, 100, 200, 30)});
    startRun();
    answer(3);
    ASSERT_EQ(host.lookUps.size(), 3u);
    host.lookUps[1].done(entry);
    EXPECT_FALSE(editor().dictionary().has_value());
    host.lookUps[2].done(std::nullopt);
    EXPECT_FALSE(editor().dictionary().has_value());
}

} // namespace tulvo::editor_testing
