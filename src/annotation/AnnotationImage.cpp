#include "annotation/AnnotationImage.h"

#include "annotation/UUIDCoding.h"

#include <QBuffer>
#include <QImageReader>

#include <nlohmann/json.hpp>

namespace tulvo::annotation {

double AnnotationImage::aspectRatio() const
{
    return m_pixelHeight > 0 ? m_pixelWidth / m_pixelHeight : 1.0;
}

AnnotationImage AnnotationImage::replacingData(QByteArray data) const
{
    return AnnotationImage(QUuid::createUuid(), std::move(data), m_pixelWidth, m_pixelHeight);
}

std::size_t hashValue(const AnnotationImage& image)
{
    return qHash(image.id(), 0);
}

nlohmann::json toJson(const AnnotationImage& image)
{
    return nlohmann::json{{"id", uuidText(image.id())},
                          {"data", image.data().toBase64().toStdString()},
                          {"pixelWidth", image.pixelWidth()},
                          {"pixelHeight", image.pixelHeight()}};
}

Decoded<AnnotationImage> annotationImageFromJson(const nlohmann::json& value, const coding::CodingPath& path)
{
    auto object = coding::requireObject(value, path);
    if (!object) return std::unexpected(object.error());
    auto id = requireUUID(value, "id", path);
    if (!id) return std::unexpected(id.error());
    auto text = coding::requireString(value, "data", path);
    if (!text) return std::unexpected(text.error());
    auto bytes = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::unexpected(
            coding::dataCorrupted(coding::appending(path, "data"), "Encountered Data is not valid Base64."));
    auto width = coding::requireDouble(value, "pixelWidth", path);
    if (!width) return std::unexpected(width.error());
    auto height = coding::requireDouble(value, "pixelHeight", path);
    if (!height) return std::unexpected(height.error());
    return AnnotationImage(*id, std::move(*bytes), *width, *height);
}

std::optional<QImage> AnnotationImageDecodeCache::image(const AnnotationImage& payload)
{
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_images.constFind(payload.id());
        if (found != m_images.cend()) return *found;
    }
    std::optional<QImage> decoded = m_decoder(payload.data());
    if (!decoded) return std::nullopt;
    const std::lock_guard lock(m_lock);
    if (m_images.size() >= kCapacity && !m_images.contains(payload.id())) m_images.clear();
    m_images.insert(payload.id(), *decoded);
    return decoded;
}

qsizetype AnnotationImageDecodeCache::count() const
{
    const std::lock_guard lock(m_lock);
    return m_images.size();
}

std::optional<QImage> AnnotationImageDecodeCache::decode(const QByteArray& data)
{
    if (data.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMB);
    if (!reader.canRead()) return std::nullopt;
    // The header's size decides before a pixel is allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    if (qint64(size.width()) * size.height() > kMaxPixels) return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    if (qint64(image.width()) * image.height() > kMaxPixels) return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tulvo::annotation
