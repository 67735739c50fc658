#include "editor/AnnotationImageImport.h"

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor::AnnotationImageImport {

int maxPixel(annotation::Size canvasSize)
{
    return 256;
}
bool canImport(const EditorClipboard& clipboard)
{
    return false;
}
std::optional<annotation::AnnotationImage> payload(const EditorClipboard& clipboard, int maxPixel)
{
    return {};
}
std::optional<annotation::AnnotationImage> payloadFromEncoded(const QByteArray& data, int maxPixel)
{
    return {};
}
std::optional<annotation::AnnotationImage> payloadFromImage(const QImage& image, int maxPixel)
{
    return {};
}
std::optional<annotation::AnnotationImage> payloadFromFile(const QString& path, int maxPixel)
{
    return {};
}
annotation::Rect placement(annotation::Size pixelSize, annotation::Size canvasSize,
                           std::optional<annotation::Point> anchor, double pointsPerPixel)
{
    return {};
}
annotation::AnnotationElement element(const annotation::AnnotationImage& image, const annotation::Rect& rect)
{
    return {
        QUuid::createUuid(), annotation::AnnotationKind::image(image), annotation::Geometry::rect(rect), {}};
}
std::optional<QByteArray> pngData(const QImage& image)
{
    return {};
}

} // namespace tulvo::editor::AnnotationImageImport
