#pragma once

// From an image to translated text laid over it: the text lines are recognised and grouped into
// blocks, the blocks' bodies go to the translation service in one batch, neighbouring blocks are
// gathered into runs, and each run becomes one translated-text annotation element that hides the
// source text under a patch of the background colour and shows the translation in the text's colour,
// grown into the free room around it where it needs more space.
//
// Threads: recognize() blocks while the recognizer reads the image, so it is called off the main
// thread. translate() and run() are called on the main thread and answer there, once, through the
// main queue; recognition and layout run on the background executor. layout() and space() are pure
// and may run on any thread.
//
// Diagnostics: recognize() and translate() write their stages to the diagnostic run current on the
// calling thread (run() carries it to the recognition); layout() writes to the run it is given. The
// log gets counts and timings only, never the text of the image or of its translation.
//
// Lifetime: nothing the pipeline posts reaches its caller once the pipeline is gone; a layout under
// way finishes on its own and its answer is dropped.

#include "annotation/AnnotationElement.h"
#include "annotation/TranslatedTextLayout.h"
#include "core/Lifetime.h"
#include "translation/TextBlockGrouping.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationService.h"
#include "translation/TranslationTypes.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class MainQueue;
class RecognitionLanguages;
class TextRecognizing;

namespace TranslationDiagnostics {
class Run;
}

// The translation service as the pipeline asks it: one batch, answered once on the main thread.
class PipelineTranslating {
public:
    virtual ~PipelineTranslating() = default;
    virtual void translate(std::vector<TranslationRequest> requests, TranslationOptions options,
                           TranslationService::Completion done) = 0;

protected:
    PipelineTranslating() = default;
    PipelineTranslating(const PipelineTranslating&) = default;
    PipelineTranslating& operator=(const PipelineTranslating&) = default;
};

// The service itself; it must outlive this.
class ServicePipelineTranslating final : public PipelineTranslating {
public:
    explicit ServicePipelineTranslating(TranslationService& service) : m_service(service) {}
    void translate(std::vector<TranslationRequest> requests, TranslationOptions options,
                   TranslationService::Completion done) override
    {
        m_service.translate(std::move(requests), std::move(options), std::move(done));
    }

private:
    TranslationService& m_service;
};

class TranslationPipeline {
public:
    struct Output {
        // One translated-text element per block run, in run order.
        std::vector<annotation::AnnotationElement> elements;
        // The blocks that were translated, unchanged.
        std::vector<TextBlock> blocks;
        // The pair the service used.
        TranslationLanguagePair pair;
        // The name of the engine that answered.
        QString engineName;
        // The engine configuration asked, and the one that answered (another when the on-device
        // engine handed a pair it lacks on).
        QString providerID;
        QString answeredBy;
        // One per block, in block order.
        QStringList translations;
        // The block runs whose translation did not fit in its room.
        int overflowCount = 0;

        // The blocks as text, with list markers and indents.
        QString sourceText() const;
        // The same layout with each block's body replaced by its translation.
        QString translatedText() const;
    };

    struct Layout {
        std::vector<annotation::AnnotationElement> elements;
        int overflows = 0;
    };

    using Completion = std::function<void(std::expected<Output, TranslationError>)>;

    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        // Must outlive the pipeline.
        BackgroundExecutor& executor;
        // Reads the image in the OCR languages in force; called off the main thread.
        std::shared_ptr<TextRecognizing> recognizer;
        // The OCR languages in force, for the log; none: the default languages.
        std::shared_ptr<const RecognitionLanguages> recognitionLanguages;
        // Must outlive the pipeline.
        PipelineTranslating& translator;
    };

    // A run may grow wider by the smaller of kMaxWidthGrowthLines line heights and kMaxWidthGrowth
    // of its width (the double just above 0.6, as the layout has always computed it) ...
    static constexpr double kMaxWidthGrowthLines = 6;
    static constexpr double kMaxWidthGrowth = 0.6000000000000001;
    // ... and taller by this many line heights.
    static constexpr double kMaxHeightGrowth = 2.5;
    // The free room stops this many pixels short of an obstacle.
    static constexpr double kObstacleGap = 2;

    explicit TranslationPipeline(Deps deps);
    ~TranslationPipeline();
    TranslationPipeline(const TranslationPipeline&) = delete;
    TranslationPipeline& operator=(const TranslationPipeline&) = delete;

    // The recognised text of `image` in blocks, in reading order; none when nothing can be read.
    // Blocks while the recognizer works: call off the main thread.
    std::vector<TextBlock> recognize(const QImage& image) const;

    // Translates the blocks through the service (with `configuration`, else the service's choice) and
    // lays the translations out over `image`. `onPartial` hears the growing translation when there is
    // a single block. Fails with nothingToTranslate for no blocks, else with the service's error.
    // Main thread; `done` is called once, on the main thread.
    void translate(std::vector<TextBlock> blocks, QImage image,
                   std::optional<TranslationProviderConfiguration> configuration, bool userInitiated,
                   PartialTranslationHandler onPartial, Completion done);

    // recognize() on the background executor, then translate() without partial texts. Main thread.
    void run(QImage image, std::optional<TranslationProviderConfiguration> configuration, bool userInitiated,
             Completion done);

    // One element per block run of `blocks` with its translation, colours and fitted box, and how many
    // runs overflow their room. Writes its stages and timers to `run` when one is given. Any thread.
    static Layout layout(const std::vector<TextBlock>& blocks, const QStringList& translations,
                         const QImage& image, const TranslationLanguagePair& pair,
                         const std::shared_ptr<TranslationDiagnostics::Run>& run);

    // The room block run `index` may grow into: the image less the boxes already placed and the
    // later runs' boxes (cut on the side with the most room left), limited to 6 line heights or 0.6
    // of the width more to the side and 2.5 line heights more in height; it always holds the box. An
    // index outside `runBoxes` gets an empty room.
    static annotation::TranslatedTextLayout::Space space(int index, const std::vector<QRectF>& runBoxes,
                                                         const QSizeF& imageSize,
                                                         const std::vector<QRectF>& placed,
                                                         double lineHeight);

private:
    Deps m_deps;
    // Declared last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
