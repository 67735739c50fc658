// Results give their text as UTF-8.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif

#include "platform/zxing/ZXingCodeDetector.h"

#include <QPainter>

#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace tulvo::zxing_detector_detail {

// The code's corners as a rectangle in unit coordinates of a `width` x `height` image, origin at
// the lower left.
QRectF unitBox(const ZXing::Position& position, int width, int height)
{
    double left = position[0].x, right = position[0].x, top = position[0].y, bottom = position[0].y;
    for (const auto& corner : position) {
        left = std::min<double>(left, corner.x);
        right = std::max<double>(right, corner.x);
        top = std::min<double>(top, corner.y);
        bottom = std::max<double>(bottom, corner.y);
    }
    // The corners are the centres of the outer modules' pixels: reach out to the pixels' far edges.
    right += 1;
    bottom += 1;
    const double w = width;
    const double h = height;
    const double unitLeft = std::clamp(left / w, 0.0, 1.0);
    const double unitRight = std::clamp(right / w, 0.0, 1.0);
    const double unitLower = std::clamp(1.0 - bottom / h, 0.0, 1.0);
    const double unitUpper = std::clamp(1.0 - top / h, 0.0, 1.0);
    return QRectF(QPointF(unitLeft, unitLower), QPointF(unitRight, unitUpper));
}

} // namespace tulvo::zxing_detector_detail

namespace tulvo {

std::vector<DetectedCode> ZXingCodeDetector::detectCodes(const QImage& image)
{
    std::vector<DetectedCode> codes;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return codes;
    // One luminance byte per pixel; transparent areas are read as drawn over white.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    const QImage gray = opaque.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        const QString text = QString::fromStdString(result.text());
        if (text.isEmpty()) continue;
        codes.push_back({text, QString::fromLatin1(ZXing::ToString(result.format())),
                         zxing_detector_detail::unitBox(result.position(), gray.width(), gray.height())});
    }
    return codes;
}

} // namespace tulvo
