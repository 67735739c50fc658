#pragma once

// What Live Text knows about one image: its lines of text and its machine-readable codes, with
// rectangles in unit coordinates of the image (both axes 0 to 1 across the image, origin at the
// lower left). The engine that produces it runs off the main thread.

#include "ocr/TextRecognizing.h"
#include "platform/CodeDetecting.h"

#include <QImage>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

struct ImageAnalysis {
    // In reading order.
    std::vector<RecognizedLine> lines;
    std::vector<DetectedCode> codes;

    bool hasContent() const { return !lines.empty() || !codes.empty(); }

    bool operator==(const ImageAnalysis&) const = default;
};

// Analyses images for text and codes, always both. Holds no state of its own beyond its engines, so
// one engine may serve several analyses on several threads at once.
class ImageAnalysisEngine {
public:
    // `codes` may be null: the analysis then holds text only.
    ImageAnalysisEngine(std::shared_ptr<TextRecognizing> recognizer, std::shared_ptr<CodeDetecting> codes);

    // The analysis of `image`; nothing when the image is empty (it has no pixels to analyse).
    // Text that lies inside a code (the code's own pattern read as letters) is left out. `picture`
    // names the clip's picture the image shows (possibly reduced): its text is then shared with the
    // history's text recognition. Once `stop` is requested the recognition ends soon and its lines
    // are left out.
    std::optional<ImageAnalysis> analyze(const QImage& image,
                                         const std::optional<RecognitionKey>& picture = std::nullopt,
                                         std::stop_token stop = {}) const;

    // The boxes of every recognised line of `image`, in the recognizer's order, unfiltered; empty
    // for an empty image.
    std::vector<QRectF> textRegions(const QImage& image) const;

    // Whether text can be read now: there is no recognizer to ask, or the one there says so.
    bool isAvailable() const { return !m_recognizer || m_recognizer->isAvailable(); }

private:
    std::shared_ptr<TextRecognizing> m_recognizer;
    std::shared_ptr<CodeDetecting> m_codes;
};

} // namespace tulvo
