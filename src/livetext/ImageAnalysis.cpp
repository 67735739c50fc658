#include "livetext/ImageAnalysis.h"

#include <algorithm>
#include <utility>

namespace tulvo {

ImageAnalysisEngine::ImageAnalysisEngine(std::shared_ptr<TextRecognizing> recognizer,
                                         std::shared_ptr<CodeDetecting> codes)
    : m_recognizer(std::move(recognizer)), m_codes(std::move(codes))
{
}

std::optional<ImageAnalysis> ImageAnalysisEngine::analyze(const QImage& image,
                                                          const std::optional<RecognitionKey>& picture,
                                                          std::stop_token stop) const
{
    if (image.isNull() || !m_recognizer) return std::nullopt;
    ImageAnalysis analysis;
    if (m_codes) analysis.codes = m_codes->detectCodes(image);
    RecognitionRequest request;
    request.picture = picture;
    request.stop = std::move(stop);
    analysis.lines = m_recognizer->recognizeLines(image, request);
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
    if (image.isNull() || !m_recognizer) return regions;
    for (const RecognizedLine& line : m_recognizer->recognizeLines(image))
        regions.push_back(line.normalizedBox);
    return regions;
}

} // namespace tulvo
