#pragma once

// Finding machine-readable codes (QR codes, barcodes) in an image. Implementations are safe to call
// from any thread and are called off the main thread.

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

namespace tulvo {

// One code found in an image.
struct DetectedCode {
    // The code's content as text.
    QString text;
    // The symbology's name ("QRCode", "EAN-13", ...).
    QString format;
    // The code's bounding rectangle in unit coordinates of the image, origin at the lower left.
    QRectF normalizedBox;

    bool operator==(const DetectedCode&) const = default;
};

class CodeDetecting {
public:
    virtual ~CodeDetecting() = default;

    // Every code of the image, in the order found; empty for an image without codes or one that
    // cannot be read.
    virtual std::vector<DetectedCode> detectCodes(const QImage& image) = 0;

protected:
    CodeDetecting() = default;
    CodeDetecting(const CodeDetecting&) = default;
    CodeDetecting& operator=(const CodeDetecting&) = default;
};

} // namespace tulvo
