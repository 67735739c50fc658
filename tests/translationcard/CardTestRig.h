#pragma once

// A translation card's world for the tests: settings over a temporary file, a manual clock and main
// queue, the shipped texts, the preferences, a dictionary service over a fake dictionary and a fake
// translator, the fake card work, and a translation log in a temporary folder.

#include "core/ThreadPoolExecutor.h"
#include "fakes/FakeDictionarySource.h"
#include "fakes/FakePipelineTranslating.h"
#include "fakes/FakeTranslationCardWork.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/DictionaryService.h"
#include "translationcard/TranslationResultModel.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tulvo::card_testing {

using Kind = TranslationProviderConfiguration::Kind;

inline TranslationProviderConfiguration cloud(const QString& id, const QString& name)
{
    return TranslationProviderConfiguration::make(id, name, Kind::chatCompletions,
                                                  QStringLiteral("https://api.example.com"),
                                                  QStringLiteral("model"), true);
}

inline TextBlock block(const QString& text)
{
    TextBlock made;
    made.text = text;
    made.confidence = 1.0F;
    return made;
}

// A pipeline answer of `providerID` ("Engine <providerID>", en → de).
inline TranslationPipeline::Output pipelineOutput(const std::vector<TextBlock>& blocks,
                                                  const QStringList& translations, const QString& providerID)
{
    TranslationPipeline::Output output;
    output.blocks = blocks;
    output.translations = translations;
    output.pair = {QStringLiteral("en"), QStringLiteral("de")};
    output.engineName = QStringLiteral("Engine ") + providerID;
    output.providerID = providerID;
    return output;
}

struct CardRig {
    CardRig()
    {
        preferences = std::make_unique<TranslationPreferences>(TranslationPreferences::Deps{
            *settings.service, BuildProduct::tulvo, *localization,
            [] { return QStringList{QStringLiteral("en-US")}; }, history, preferencesExecutor});
        preferences->setTargetLanguage(QStringLiteral("de"));
        dictionary = std::make_unique<DictionaryService>(
            DictionaryService::Deps{mainQueue, dictionaryExecutor, source, translator, *preferences, log()});
        // No on-device engine on this system.
        work.notReady.insert(QStringLiteral("apple"));
    }

    TranslationDiagnostics::RunEnvironment log() const { return {clock, logFolder.path()}; }

    TranslationResultModel::Deps modelDeps()
    {
        return {mainQueue, *preferences, work, *dictionary, *localization, log()};
    }

    std::unique_ptr<TranslationResultModel> regionCard(QRectF rect = QRectF(100, 200, 300, 80))
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        return std::make_unique<TranslationResultModel>(modelDeps(), image, rect, actions());
    }

    std::unique_ptr<TranslationResultModel> readyCard(const QString& source, const QString& translation,
                                                      const QString& engine,
                                                      QRectF rect = QRectF(100, 200, 300, 80))
    {
        return std::make_unique<TranslationResultModel>(
            modelDeps(), source, translation,
            TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")}, engine, rect, actions());
    }

    TranslationCardActions actions()
    {
        return {[this](const QString& text) { copied.push_back(text); },
                [this](const PinnedContentPayload& payload, const std::optional<QRectF>& rect) {
                    pins.push_back({payload, rect});
                }};
    }

    // Runs the background look-ups and then what they hand to the main queue.
    void settle()
    {
        while (dictionaryExecutor.runNext()) {
        }
        mainQueue->runPending();
    }

    // The text calls made for engine `id`, oldest first.
    std::vector<FakeTranslationCardWork::TextCall*> textCallsFor(const QString& id)
    {
        std::vector<FakeTranslationCardWork::TextCall*> calls;
        for (auto& call : work.textCalls)
            if (call.configuration && call.configuration->id == id) calls.push_back(&call);
        return calls;
    }

    QStringList logLines() const
    {
        QFile file(logFolder.filePath(QStringLiteral("translation.log")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Runs begun with `label`.
    int begun(const QString& label) const
    {
        const QString needle = QStringLiteral(" BEGIN ") + label + QStringLiteral("  ");
        return static_cast<int>(
            std::ranges::count_if(logLines(), [&](const QString& line) { return line.contains(needle); }));
    }
    // Runs ended with an outcome starting with `outcome`.
    int ended(const QString& outcome) const
    {
        return static_cast<int>(std::ranges::count_if(logLines(), [&](const QString& line) {
            const qsizetype at = line.indexOf(QStringLiteral(" TOTAL "));
            return at >= 0 && line.mid(at + 7).trimmed().startsWith(outcome);
        }));
    }

    QTemporaryDir logFolder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::unique_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    settings_testing::SettingsRig settings;
    ThreadPoolExecutor historyExecutor{1, "history"};
    TranslationHistoryStore history{{historyExecutor, *clock, std::nullopt, logFolder.path()}};
    ManualExecutor preferencesExecutor;
    std::unique_ptr<TranslationPreferences> preferences;
    std::shared_ptr<FakeDictionarySource> source = std::make_shared<FakeDictionarySource>();
    FakePipelineTranslating translator;
    ManualExecutor dictionaryExecutor;
    std::unique_ptr<DictionaryService> dictionary;
    FakeTranslationCardWork work;
    std::vector<QString> copied;
    std::vector<std::pair<PinnedContentPayload, std::optional<QRectF>>> pins;
};

} // namespace tulvo::card_testing
