#pragma once

// A translation card's view over a real card model: the engine list and languages in a settings
// file of the test's own, translation and recognition answered by the test, time and the main queue
// in the test's hands, the shipped English texts, a widget application offscreen.

#include "core/ThreadPoolExecutor.h"
#include "fakes/FakePipelineTranslating.h"
#include "fakes/FakeSpeechSynth.h"
#include "fakes/FakeTranslationCardWork.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localization.h"
#include "translation/DictionarySource.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/DictionaryService.h"
#include "translationcard/TranslationCardWork.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcard/WordSpeaker.h"
#include "translationcardview/TranslationResultView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tulvo::card_view_testing {

class NoDictionary final : public DictionarySource {
public:
    bool isAvailable() override { return true; }
    std::optional<DictionaryEntry> entry(const QString&) override { return std::nullopt; }
};

inline TranslationProviderConfiguration cloudEngine(const QString& id, const QString& name)
{
    return TranslationProviderConfiguration::make(
        id, name, TranslationProviderConfiguration::Kind::chatCompletions,
        QStringLiteral("https://api.example.com/v1"), QStringLiteral("m"), true);
}

class CardViewFixture : public ::testing::Test {
protected:
    CardViewFixture()
    {
        testing::widgetApplication();
        // One failure text for every engine, as the card's renders show it.
        work.failureMessage = QStringLiteral("The engine failed.");
        preferences = std::make_unique<TranslationPreferences>(TranslationPreferences::Deps{
            *settings.service, BuildProduct::tulvo, *localization,
            [] { return QStringList{QStringLiteral("en-US")}; }, history, executor});
        preferences->setTargetLanguage(QStringLiteral("de"));
        dictionary = std::make_unique<DictionaryService>(
            DictionaryService::Deps{mainQueue,
                                    executor,
                                    std::make_shared<NoDictionary>(),
                                    translator,
                                    *preferences,
                                    {clock, folder.filePath(QStringLiteral("log"))}});
    }

    ~CardViewFixture() override
    {
        view.reset();
        if (model) model->cancel();
        model.reset();
        mainQueue->runPending();
    }

    TranslationResultModel::Deps modelDeps()
    {
        return {mainQueue,   *preferences,  work,
                *dictionary, *localization, {clock, folder.filePath(QStringLiteral("log"))}};
    }

    // A card showing a finished translation, and its view in `layout`.
    void makeReadyCard(TranslationCardLayout layout, const QString& source = QStringLiteral("Hello world"),
                       const QString& translation = QStringLiteral("Hallo Welt"))
    {
        preferences->setCardLayout(layout);
        model = std::make_unique<TranslationResultModel>(
            modelDeps(), source, translation,
            TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")}, QStringLiteral("Alpha"),
            QRectF(100, 100, 300, 200), actions());
        makeView();
    }

    // A card over a captured region, recognising until the test answers.
    void makeRegionCard(TranslationCardLayout layout)
    {
        preferences->setCardLayout(layout);
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        model = std::make_unique<TranslationResultModel>(modelDeps(), image, QRectF(100, 100, 300, 200),
                                                         actions());
        makeView();
    }

    void makeView(const PanelTheme& theme = PanelTheme(false, AccentColor::blue))
    {
        view = std::make_unique<TranslationResultView>(TranslationResultView::Deps{
            *model, *localization, *preferences, work, [this] { return available; }, speaker, mainQueue,
            theme, [this] { return modifiers; }});
        view->fitToContentHeight = [this](double height) { fittedHeights.push_back(height); };
        view->applyLayoutChange = [this] { ++layoutChanges; };
        view->resize(520, 360);
    }

    TranslationCardActions actions()
    {
        return {[this](const QString& text) { copied.push_back(text); },
                [this](const PinnedContentPayload& payload, const std::optional<QRectF>&) {
                    ++pins;
                    if (const auto* text = payload.as<PinnedTextPayload>()) pinnedTexts.push_back(text->text);
                }};
    }

    QString text(const char* key) const { return localization->string(QString::fromLatin1(key)); }

    QTemporaryDir folder;
    std::unique_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000);
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    settings_testing::SettingsRig settings;
    ThreadPoolExecutor historyExecutor{1, "history"};
    TranslationHistoryStore history{{historyExecutor, *clock, folder.filePath(QStringLiteral("history")),
                                     folder.filePath(QStringLiteral("history"))}};
    std::unique_ptr<TranslationPreferences> preferences;
    FakeTranslationCardWork work;
    FakePipelineTranslating translator;
    std::unique_ptr<DictionaryService> dictionary;
    FakeSpeechSynth synth;
    WordSpeaker speaker{synth, mainQueue};
    std::unique_ptr<TranslationResultModel> model;
    std::unique_ptr<TranslationResultView> view;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool available = true;
    std::vector<double> fittedHeights;
    int layoutChanges = 0;
    std::vector<QString> copied;
    int pins = 0;
    std::vector<QString> pinnedTexts;
};

} // namespace tulvo::card_view_testing
