#include "livetext/ImageAnalysis.h"

#include <algorithm>

namespace tulvo {

ImageAnalysisEngine::ImageAnalysisEngine(std::shared_ptr<TextRecognizing> recognizer,
                                         std::shared_ptr<CodeDetecting> codes)
    : recognizer_(std::move(recognizer)), codes_(std::move(codes))
{
}

std::optional<ImageAnalysis> ImageAnalysisEngine::analyze(const QImage& image) const
{
    if (image.isNull() || !recognizer_) return std::nullopt;
    ImageAnalysis analysis;
    if (codes_) analysis.codes = codes_->detectCodes(image);
    analysis.lines = recognizer_->recognizeLines(image);
    // The modules of a QR code often read as a line of nonsense letters; the code already stands for
    // that area.
    std::erase_if(analysis.lines, [&](const RecognizedLine& line) {
        const QPointF centre = line.normalizedBox.center();
        return std::ranges::any_of(
            analysis.codes, [&](const DetectedCode& code) { return code.normalizedBox.contains(centre); });
    });
    return analysis;
}

std::vector<QRectF> ImageAnalysisEngine::textRegions(const QImage& image) const
{
    std::vector<QRectF> regions;
    if (image.isNull() || !recognizer_) return regions;
    for (const RecognizedLine& line : recognizer_->recognizeLines(image))
        regions.push_back(line.normalizedBox);
    return regions;
}

} // namespace tulvo
