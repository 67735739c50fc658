#pragma once

// A picture embedded in an image element, kept as its encoded bytes so that the element stays a
// self-contained value for copying, undo and redo.
//
// The id stands for one content: the decode cache keys pictures by it and equality compares it
// instead of the bytes. So the bytes cannot be changed under an id; replacingData gives the new
// bytes a new id, which the cache and undo then see as a different picture.
//
// JSON: {"id": "<UPPER-CASE UUID>", "data": "<Base64>", "pixelWidth": w, "pixelHeight": h}, all
// four required on reading.

#include "annotation/Coordinates.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

namespace tulvo::annotation {

class AnnotationImage {
public:
    AnnotationImage(const QUuid& id, QByteArray data, double pixelWidth, double pixelHeight)
        : m_id(id), m_data(std::move(data)), m_pixelWidth(pixelWidth), m_pixelHeight(pixelHeight)
    {
    }

    const QUuid& id() const { return m_id; }
    const QByteArray& data() const { return m_data; }
    // The size the creator measured; where and how large the picture shows is the element's rect.
    double pixelWidth() const { return m_pixelWidth; }
    double pixelHeight() const { return m_pixelHeight; }
    void setPixelWidth(double width) { m_pixelWidth = width; }
    void setPixelHeight(double height) { m_pixelHeight = height; }
    Size pixelSize() const { return {m_pixelWidth, m_pixelHeight}; }
    // Width over height; 1 when the height is not positive.
    double aspectRatio() const;

    // The same size with other bytes, under a fresh id.
    AnnotationImage replacingData(QByteArray data) const;

    // By id and pixel size; the bytes are not compared (one id holds one content).
    bool operator==(const AnnotationImage& other) const
    {
        return m_id == other.m_id && m_pixelWidth == other.m_pixelWidth &&
               m_pixelHeight == other.m_pixelHeight;
    }

private:
    QUuid m_id;
    QByteArray m_data;
    double m_pixelWidth = 0;
    double m_pixelHeight = 0;
};

// By id only, which equal payloads share.
std::size_t hashValue(const AnnotationImage& image);

nlohmann::json toJson(const AnnotationImage& image);
Decoded<AnnotationImage> annotationImageFromJson(const nlohmann::json& value, const coding::CodingPath& path);

// Decoded pictures of embedded images by payload id, so that redrawing while the user drags never
// decodes the bytes again. The application makes one and hands it to whatever draws image elements. Bounded by emptying the whole table when a new id would be the 65th.
// Safe from any thread: the table is guarded by its own lock, and decoding runs outside it (two
// threads missing on one id both decode; the later store replaces the earlier, equal picture).
class AnnotationImageDecodeCache {
public:
    using Decoder = std::function<std::optional<QImage>(const QByteArray&)>;

    static constexpr qsizetype kCapacity = 64;
    // A pasted picture must not exhaust memory: 32 megapixels decoded (128 MB at four bytes a
    // pixel) is larger than any screen or camera picture people paste into a capture.
    static constexpr qint64 kMaxPixels = 32LL * 1024 * 1024;
    static constexpr int kAllocationLimitMB = 128;

    explicit AnnotationImageDecodeCache(Decoder decoder = decode) : m_decoder(std::move(decoder)) {}

    // The picture of the payload, decoded on the first request for its id; nothing when the bytes
    // are no picture (nothing is stored, so the next request tries again).
    std::optional<QImage> image(const AnnotationImage& payload);
    qsizetype count() const;

    // The first picture of the bytes, as premultiplied ARGB, without the cache. Nothing for bytes
    // that are no picture, whose header gives no size, or whose picture is over the pixel cap.
    static std::optional<QImage> decode(const QByteArray& data);

private:
    Decoder m_decoder;
    mutable std::mutex m_lock;
    QHash<QUuid, QImage> m_images;
};

} // namespace tulvo::annotation
