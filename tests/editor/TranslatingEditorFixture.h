#pragma once

// An annotation editor that translates over the real pipeline, its recognizer, translation service
// and host faked: the test says which lines the image holds, answers each translation call and
// reads the translation log.

#include "EditorFixture.h"

#include "annotation/TranslatedBlock.h"
#include "fakes/FakeEditorTranslationHost.h"
#include "fakes/FakePipelineTranslating.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualExecutor.h"
#include "translationpipeline/TranslationPipeline.h"

#include <QTemporaryDir>

namespace tulvo::editor_testing {

namespace translating_editor {

using Phase = editor::TranslateState::Phase;

TranslationProviderConfiguration engine(const QString& id, TranslationProviderConfiguration::Kind kind)
{
    TranslationProviderConfiguration configuration = TranslationProviderConfiguration::onDevice();
    configuration.id = id;
    configuration.name = id;
    configuration.kind = kind;
    return configuration;
}

// A recognised line at the pixel box (x, y, width, height) of a 1000 x 800 image.
RecognizedLine line(const QString& text, double x, double y, double width, double height)
{
    return {text, QRectF(x / 1000, 1 - (y + height) / 800, width / 1000, height / 800), 0.9f};
}

} // namespace translating_editor

using namespace translating_editor;

class TranslatingEditorFixture : public EditorFixture {
protected:
    TranslatingEditorFixture()
    {
        baseImage = plainImage(1000, 800, Qt::white);
        host.engines = {
            engine(QStringLiteral("cloud"), TranslationProviderConfiguration::Kind::chatCompletions),
            engine(QStringLiteral("keyless"), TranslationProviderConfiguration::Kind::chatCompletions)};
        host.readyIDs = {QStringLiteral("cloud")};
        recognizeLines({line(QStringLiteral("Hello there"), 100, 100, 300, 30)});
    }

    // The editor with translation, offering it.
    AnnotationEditorController& editor()
    {
        if (!m_editor) {
            m_editor = std::make_unique<AnnotationEditorController>(
                AnnotationDocument(baseImage, scale, std::nullopt, elements), translatingServices(),
                styleStore, persistsDefaults);
            m_editor->onChange = [this] { ++changes; };
            m_editor->supportsTranslation = true;
        }
        return *m_editor;
    }
    void closeEditor() { m_editor.reset(); }

    editor::EditorServices translatingServices()
    {
        editor::EditorServices made = services();
        made.translationPipeline = &pipeline;
        made.translation = &host;
        return made;
    }

    void recognizeLines(std::vector<RecognizedLine> lines) { recognizer->setLines(1000, std::move(lines)); }

    // Runs background and main-queue work until neither has any left (the clock stands still).
    void settle()
    {
        do {
            mainQueue->runPending();
        } while (executor.runAll() > 0);
        mainQueue->runPending();
    }

    // Answers translation call `index` with each text upper-cased and `suffix` appended.
    void answer(std::size_t index, const QString& suffix = {})
    {
        FakePipelineTranslating::Call& call = translator.calls.at(index);
        TranslationService::Outcome outcome;
        for (const auto& request : call.requests)
            outcome.results.push_back({request.id, request.text, request.text.toUpper() + suffix,
                                       QStringLiteral("en"), QStringLiteral("de")});
        outcome.pair = {QStringLiteral("en"), QStringLiteral("de")};
        outcome.engineName = QStringLiteral("Fake engine");
        outcome.providerID = QStringLiteral("cloud");
        call.done(std::move(outcome));
        settle();
    }

    // Starts a run and lets it reach the translation service.
    void startRun()
    {
        editor().translateNow();
        settle();
    }

    std::vector<annotation::TranslatedBlock> blocks()
    {
        std::vector<annotation::TranslatedBlock> found;
        for (const auto& element : editor().document->elements)
            if (const auto* block = element.kind.translatedBlock()) found.push_back(*block);
        return found;
    }

    // The log's END lines' outcomes, in order.
    QStringList outcomes() const
    {
        QStringList found;
        for (const QString& line : host.logLines()) {
            const auto at = line.indexOf(QStringLiteral("TOTAL"));
            if (at < 0) continue;
            // The outcome, without the bracketed timers and counters after it.
            QString outcome = line.mid(at + 5).trimmed();
            if (const auto summary = outcome.indexOf(QStringLiteral(" [")); summary >= 0)
                outcome.truncate(summary);
            found.append(outcome);
        }
        return found;
    }

    QTemporaryDir logFolder;
    FakeEditorTranslationHost host{clock, logFolder.path()};
    ManualExecutor executor;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    FakePipelineTranslating translator;
    TranslationPipeline pipeline{{mainQueue, executor, recognizer, nullptr, translator}};

private:
    std::unique_ptr<AnnotationEditorController> m_editor;
};

} // namespace tulvo::editor_testing
