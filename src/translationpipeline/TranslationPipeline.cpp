#include "translationpipeline/TranslationPipeline.h"

#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationStyle.h"
#include "annotation/Geometry.h"
#include "annotation/TranslatedBlock.h"
#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/TextRules.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TextRecognizing.h"
#include "translation/TextBlockRuns.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translationpipeline/BackdropSampling.h"

#include <QHash>
#include <QUuid>

#include <algorithm>

namespace tulvo {

namespace pipeline_detail {

using annotation::TranslatedTextLayout::Space;

void stage(const std::shared_ptr<TranslationDiagnostics::Run>& run, const QString& name,
           const QString& detail)
{
    if (run) run->stage(name, detail);
}

// The block texts' length in user-perceived characters.
qsizetype characterCount(const std::vector<TextBlock>& blocks)
{
    qsizetype count = 0;
    for (const auto& block : blocks)
        count += text::graphemeCount(block.text);
    return count;
}

std::vector<TextBlock> recognize(TextRecognizing& recognizer, const RecognitionLanguages* languages,
                                 const QImage& image)
{
    const auto run = TranslationDiagnostics::current();
    const QStringList languageList =
        languages ? languages->current() : OCRLanguagePreference::languages(std::nullopt);
    stage(run, QStringLiteral("ocr.begin"),
          QStringLiteral("%1x%2px languages=%3")
              .arg(image.width())
              .arg(image.height())
              .arg(languageList.join(u',')));
    const std::vector<RecognizedLine> lines = recognizer.recognizeLines(image);
    stage(run, QStringLiteral("ocr.vision"), QStringLiteral("%1 line(s)").arg(lines.size()));
    std::vector<TextBlock> blocks = TextBlockGrouping::group(lines, QSizeF(image.width(), image.height()));
    stage(run, QStringLiteral("ocr.group"),
          QStringLiteral("%1 block(s), %2 char(s)").arg(blocks.size()).arg(characterCount(blocks)));
    return blocks;
}

// The translation of each request, by position: its result's text (the later one where an id is
// answered twice), else the request's own text.
QStringList translationsOf(const std::vector<TranslationRequest>& requests,
                           const std::vector<TranslationResult>& results)
{
    QHash<QString, QString> byId;
    for (const auto& result : results)
        byId.insert(result.id, result.targetText);
    QStringList translations;
    for (const auto& request : requests)
        translations.push_back(byId.value(request.id, request.text));
    return translations;
}

annotation::AnnotationStyle styleOf(const BackdropSampler::Colors& colors, double fontSize)
{
    annotation::AnnotationStyle style;
    style.strokeColor = colors.foreground;
    style.fillColor = colors.backdrop;
    style.lineWidth = 4;
    style.opacity = 1;
    style.cornerRadius = 0;
    style.arrowHead = annotation::ArrowHeadStyle::standard;
    style.fontSize = fontSize;
    style.mosaicBlockSize = 16;
    style.blurRadius = 12;
    style.magnifierZoom.reset();
    style.magnifierOffset.reset();
    style.dashed = false;
    style.shadow = false;
    style.outline = false;
    style.outlineWidth.reset();
    style.shadowRadius.reset();
    style.shadowOffset.reset();
    style.dashLength.reset();
    style.curvature = 0;
    style.textOutline = false;
    style.watermarkAngle = -45;
    style.watermarkSpacing = 1;
    style.watermarkOffset = {0, 0};
    style.leaderTip.reset();
    style.leaderWidth.reset();
    style.midPoints.reset();
    style.rotation.reset();
    return style;
}

// The free rectangle while obstacles are cut away.
struct Free {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;

    bool overlaps(const QRectF& box) const
    {
        return box.left() < right && box.right() > left && box.top() < bottom && box.bottom() > top;
    }
};

// Cuts the obstacle off the side of `box` it lies beyond, choosing the cut that keeps the most room.
void cut(Free& free, const QRectF& box, const QRectF& obstacle)
{
    constexpr double tolerance = 0.5;
    const double gap = TranslationPipeline::kObstacleGap;
    double best = -1;
    std::optional<Free> chosen;
    const auto consider = [&](Free candidate) {
        const double score = (candidate.bottom - candidate.top) * (candidate.right - candidate.left);
        if (score > best) {
            best = score;
            chosen = candidate;
        }
    };
    if (obstacle.top() >= box.bottom() - tolerance) {
        Free below = free;
        below.bottom = std::min(free.bottom, obstacle.top() - gap);
        consider(below);
    }
    if (obstacle.bottom() <= box.top() + tolerance) {
        Free above = free;
        above.top = std::max(free.top, obstacle.bottom() + gap);
        consider(above);
    }
    if (obstacle.left() >= box.right() - tolerance) {
        Free right = free;
        right.right = std::min(free.right, obstacle.left() - gap);
        consider(right);
    }
    if (obstacle.right() <= box.left() + tolerance) {
        Free left = free;
        left.left = std::max(free.left, obstacle.right() + gap);
        consider(left);
    }
    if (chosen) free = *chosen;
}

} // namespace pipeline_detail

QString TranslationPipeline::Output::sourceText() const
{
    return TextBlockLayoutText::render(blocks);
}

QString TranslationPipeline::Output::translatedText() const
{
    return TextBlockLayoutText::render(blocks, translations);
}

TranslationPipeline::TranslationPipeline(Deps deps) : m_deps(std::move(deps)) {}

TranslationPipeline::~TranslationPipeline() = default;

std::vector<TextBlock> TranslationPipeline::recognize(const QImage& image) const
{
    return pipeline_detail::recognize(*m_deps.recognizer, m_deps.recognitionLanguages.get(), image);
}

void TranslationPipeline::run(QImage image, std::optional<TranslationProviderConfiguration> configuration,
                              bool userInitiated, Completion done)
{
    // The recognition holds what it uses itself, so the pipeline need not wait for it when it goes.
    m_deps.executor.post(
        [recognizer = m_deps.recognizer, languages = m_deps.recognitionLanguages,
         mainQueue = m_deps.mainQueue, diagnosticRun = TranslationDiagnostics::current(), image,
         configuration = std::move(configuration), userInitiated,
         finish = m_lifetime.bind(
             [this](std::vector<TextBlock> blocks, QImage image,
                    std::optional<TranslationProviderConfiguration> configuration, bool userInitiated,
                    std::shared_ptr<TranslationDiagnostics::Run> diagnosticRun, Completion done) {
                 const TranslationDiagnostics::Binding binding(std::move(diagnosticRun));
                 translate(std::move(blocks), std::move(image), std::move(configuration), userInitiated, {},
                           std::move(done));
             }),
         done = std::move(done)]() mutable {
            std::vector<TextBlock> blocks;
            {
                const TranslationDiagnostics::Binding binding(diagnosticRun);
                blocks = pipeline_detail::recognize(*recognizer, languages.get(), image);
            }
            mainQueue->async([finish, blocks = std::move(blocks), image, configuration, userInitiated,
                              diagnosticRun, done]() mutable {
                finish(std::move(blocks), std::move(image), std::move(configuration), userInitiated,
                       std::move(diagnosticRun), std::move(done));
            });
        });
}

void TranslationPipeline::translate(std::vector<TextBlock> blocks, QImage image,
                                    std::optional<TranslationProviderConfiguration> configuration,
                                    bool userInitiated, PartialTranslationHandler onPartial, Completion done)
{
    using namespace pipeline_detail;
    if (blocks.empty()) {
        m_deps.mainQueue->async(m_lifetime, [done = std::move(done)] {
            done(std::unexpected(TranslationError::nothingToTranslate()));
        });
        return;
    }

    std::vector<TranslationRequest> requests;
    requests.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        requests.push_back({QString::number(i), blocks[i].translatableText()});

    TranslationOptions options;
    options.configuration = std::move(configuration);
    options.detectionSample = TextBlockLayoutText::render(blocks);
    options.userInitiated = userInitiated;
    options.records = true;
    // A partial text is one block's translation: with several blocks it would show only a part.
    if (blocks.size() == 1) options.onPartial = std::move(onPartial);

    const auto diagnosticRun = TranslationDiagnostics::current();
    auto answered = [this, requests, blocks = std::move(blocks), image = std::move(image), diagnosticRun,
                     done = std::move(done)](
                        std::expected<TranslationService::Outcome, TranslationError> outcome) mutable {
        if (!outcome) {
            done(std::unexpected(std::move(outcome.error())));
            return;
        }
        Output output;
        output.translations = translationsOf(requests, outcome->results);
        output.pair = outcome->pair;
        output.engineName = outcome->engineName;
        output.providerID = outcome->providerID;
        output.answeredBy = outcome->answeredBy;
        output.blocks = std::move(blocks);
        stage(diagnosticRun, QStringLiteral("service.done"),
              QStringLiteral("%1 result(s) via %2").arg(outcome->results.size()).arg(outcome->engineName));

        // The layout holds what it uses: it runs on even if the caller gives up, and only its
        // answer is dropped when the pipeline is gone.
        auto laidOut =
            m_lifetime.bind([diagnosticRun, done = std::move(done)](Output output, Layout layout) mutable {
                stage(diagnosticRun, QStringLiteral("layout"),
                      QStringLiteral("%1 element(s), %2 overflow(s)")
                          .arg(layout.elements.size())
                          .arg(layout.overflows));
                output.elements = std::move(layout.elements);
                output.overflowCount = layout.overflows;
                done(std::move(output));
            });
        m_deps.executor.post([mainQueue = m_deps.mainQueue, image = std::move(image), diagnosticRun,
                              output = std::move(output), laidOut = std::move(laidOut)]() mutable {
            Layout layout = TranslationPipeline::layout(output.blocks, output.translations, image,
                                                        output.pair, diagnosticRun);
            mainQueue->async(
                [laidOut = std::move(laidOut), output = std::move(output),
                 layout = std::move(layout)]() mutable { laidOut(std::move(output), std::move(layout)); });
        });
    };
    m_deps.translator.translate(std::move(requests), std::move(options),
                                m_lifetime.bind(std::move(answered)));
}

TranslationPipeline::Layout
TranslationPipeline::layout(const std::vector<TextBlock>& blocks, const QStringList& translations,
                            const QImage& image, const TranslationLanguagePair& pair,
                            const std::shared_ptr<TranslationDiagnostics::Run>& run)
{
    using namespace pipeline_detail;
    namespace fitting = annotation::TranslatedTextLayout;

    const std::vector<TextBlockRuns::Run> runs = TextBlockRuns::group(blocks);
    std::vector<QRectF> boxes;
    boxes.reserve(runs.size());
    for (const auto& blockRun : runs)
        boxes.push_back(TextBlockRuns::box(blockRun, blocks));

    double startedAt = run ? run->uptime() : 0;
    std::vector<BackdropSampler::Colors> colors;
    colors.reserve(boxes.size());
    for (const auto& box : boxes)
        colors.push_back(BackdropSampler::colors(image, box));
    colors = BackdropSampler::unified(std::move(colors), BackdropSampler::sameBackgroundTolerance);
    if (run) run->addTime(QStringLiteral("sample"), run->uptime() - startedAt);

    const QSizeF imageSize(image.width(), image.height());
    Layout result;
    std::vector<QRectF> placed;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        std::vector<TextBlock> runBlocks;
        QStringList runTranslations;
        for (const int index : runs[k]) {
            const auto position = static_cast<std::size_t>(index);
            runBlocks.push_back(blocks[position]);
            // A block without a translation shows its own body (render() falls back to it).
            if (index < translations.size()) runTranslations.push_back(translations[index]);
        }
        const QString target = TextBlockLayoutText::render(runBlocks, runTranslations);
        const QString source = TextBlockLayoutText::render(runBlocks);
        double lineHeight = runBlocks.front().lineHeight;
        for (const auto& block : runBlocks)
            lineHeight = std::min(lineHeight, block.lineHeight);
        const double startingSize =
            fitting::startingFontSize(lineHeight, TextBlockGrouping::isPredominantlyCJK(target));

        startedAt = run ? run->uptime() : 0;
        const Space room = space(static_cast<int>(k), boxes, imageSize, placed, lineHeight);
        const annotation::Rect box = annotation::Rect::fromQt(boxes[k]);
        // Only a size that is no number has no fit; the box then keeps the smallest size.
        const fitting::Fit fit =
            fitting::fit(target, box, startingSize, room)
                .value_or(fitting::Fit{fitting::minimumFontSize, box.standardized(), true});
        if (run) run->addTime(QStringLiteral("fit"), run->uptime() - startedAt);

        if (fit.overflows) ++result.overflows;
        placed.push_back(fit.box.toQt());
        annotation::TranslatedBlock translated{source, target, pair.source,  pair.target,
                                               false,  false,  std::nullopt, false};
        result.elements.push_back({QUuid::createUuid(),
                                   annotation::AnnotationKind::translatedText(std::move(translated)),
                                   annotation::Geometry::rect(fit.box), styleOf(colors[k], fit.fontSize)});
    }
    stage(run, QStringLiteral("layout.runs"),
          QStringLiteral("%1 block(s) → %2 element(s)").arg(blocks.size()).arg(runs.size()));
    return result;
}

annotation::TranslatedTextLayout::Space
TranslationPipeline::space(int index, const std::vector<QRectF>& runBoxes, const QSizeF& imageSize,
                           const std::vector<QRectF>& placed, double lineHeight)
{
    using namespace pipeline_detail;
    // An index outside the runs is a caller's mistake: there is no box to give room to.
    if (index < 0 || static_cast<std::size_t>(index) >= runBoxes.size()) return {};
    const QRectF box = runBoxes[static_cast<std::size_t>(index)].normalized();
    Free free{0, imageSize.height(), 0, imageSize.width()};

    std::vector<QRectF> obstacles;
    for (const auto& placedBox : placed)
        obstacles.push_back(placedBox.normalized());
    for (std::size_t later = static_cast<std::size_t>(index) + 1; later < runBoxes.size(); ++later)
        obstacles.push_back(runBoxes[later].normalized());
    for (const auto& obstacle : obstacles) {
        if (free.overlaps(obstacle)) cut(free, box, obstacle);
    }

    const double line = lineHeight > 0 ? lineHeight : box.height();
    const double widest = box.width() + std::min(kMaxWidthGrowthLines * line, kMaxWidthGrowth * box.width());
    free.right = std::min(free.right, box.left() + widest);
    free.left = std::max(free.left, free.right - widest);
    const double tallest = box.height() + kMaxHeightGrowth * line;
    free.bottom = std::min(free.bottom, box.top() + tallest);
    free.top = std::max(free.top, free.bottom - tallest);

    return {std::min(free.top, box.top()), std::max(free.bottom, box.bottom()),
            std::min(free.left, box.left()), std::max(free.right, box.right())};
}

} // namespace tulvo
