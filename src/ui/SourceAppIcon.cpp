#include "ui/SourceAppIcon.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "ui/IconRaster.h"
#include "ui/IconThemeLookup.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tulvo {

namespace {

// The shortest decimal form of a double that reads back as the same value, with at least one
// decimal: 32 is "32.0", 1.2 is "1.2".
QString shortestDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

// The largest point size whose doubled pixel side still fits an int: larger ones draw nothing.
constexpr double kMaxPoints = 16384;

} // namespace

SourceAppIcon::SourceAppIcon(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

SourceAppIcon::~SourceAppIcon()
{
    lifetime_.end();
}

QString SourceAppIcon::bitmapKey(const QString& bundleID, double points, bool dark, double zoom)
{
    return bundleID + u'@' + shortestDecimal(points) + u'x' + shortestDecimal(zoom) +
           (dark ? QStringLiteral("-dark") : QString());
}

int SourceAppIcon::pixelSide(double points)
{
    if (!(points > 0) || !(points <= kMaxPoints)) return 0;
    return int(std::ceil(points * 2));
}

std::optional<QString> SourceAppIcon::iconFile(const SourceApp& source)
{
    if (!source.bundleID || source.bundleID->isEmpty()) return std::nullopt;
    const QString& id = *source.bundleID;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = icons_.find(id); it != icons_.end()) return it->second;
    }
    std::optional<QString> file;
    if (services_.iconName && services_.themes) {
        // The largest size a view draws (a filled 64-point tile at twice the pixels, zoomed) decides
        // which of a theme's sizes is taken; smaller bitmaps are drawn down from it.
        constexpr int kPreferredPixels = 256;
        if (const auto name = services_.iconName(id); name && !name->isEmpty())
            file = services_.themes->find(*name, kPreferredPixels, services_.themeNames);
    }
    std::lock_guard lock(mutex_);
    // Whoever stored first wins, so every caller sees the same answer.
    return icons_.emplace(id, std::move(file)).first->second;
}

std::optional<QImage> SourceAppIcon::drawBitmap(const QString& bundleID, double points, double zoom)
{
    const auto file = iconFile(SourceApp{bundleID, std::nullopt});
    if (!file) return std::nullopt;
    const int side = pixelSide(points);
    QImage image = IconRaster::render(*file, side, zoom);
    if (image.isNull()) return std::nullopt;
    // Twice the pixels of its points: the image reports its size in points.
    image.setDevicePixelRatio(double(side) / points);
    return image;
}

std::optional<QImage> SourceAppIcon::store(const QString& key, std::optional<QImage> image)
{
    std::lock_guard lock(mutex_);
    pending_.erase(key);
    return bitmaps_.emplace(key, std::move(image)).first->second;
}

std::optional<QImage> SourceAppIcon::bitmap(const SourceApp& source, double points, bool dark, double zoom)
{
    if (!source.bundleID || source.bundleID->isEmpty()) return std::nullopt;
    const QString key = bitmapKey(*source.bundleID, points, dark, zoom);
    {
        std::lock_guard lock(mutex_);
        if (const auto it = bitmaps_.find(key); it != bitmaps_.end()) return it->second;
    }
    // Icons of the desktop's themes do not change with the appearance: the dark bitmap is drawn the
    // same way, and kept under its own key.
    return store(key, drawBitmap(*source.bundleID, points, zoom));
}

std::optional<QImage> SourceAppIcon::cachedBitmap(const SourceApp& source, double points, bool dark,
                                                  double zoom)
{
    if (!source.bundleID || source.bundleID->isEmpty()) return std::nullopt;
    const QString id = *source.bundleID;
    const QString key = bitmapKey(id, points, dark, zoom);
    {
        std::lock_guard lock(mutex_);
        if (const auto it = bitmaps_.find(key); it != bitmaps_.end()) return it->second;
        if (!services_.executor || !pending_.insert(key).second) return std::nullopt;
    }
    services_.executor->post(lifetime_, [this, id, key, points, zoom] {
        store(key, drawBitmap(id, points, zoom));
        if (services_.mainQueue)
            services_.mainQueue->async(lifetime_, [this, id] { Q_EMIT bitmapReady(id); });
    });
    return std::nullopt;
}

std::size_t SourceAppIcon::cachedIconCount() const
{
    std::lock_guard lock(mutex_);
    return icons_.size();
}

std::size_t SourceAppIcon::cachedBitmapCount() const
{
    std::lock_guard lock(mutex_);
    return bitmaps_.size();
}

} // namespace tulvo
