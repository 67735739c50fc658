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
    : QObject(parent), m_services(std::move(services))
{
}

SourceAppIcon::~SourceAppIcon()
{
    m_lifetime.end();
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
        std::lock_guard lock(m_mutex);
        if (const auto it = m_icons.find(id); it != m_icons.end()) return it->second;
    }
    std::optional<QString> file;
    if (m_services.iconName && m_services.themes) {
        // The largest size a view draws (a filled 64-point tile at twice the pixels, zoomed) decides
        // which of a theme's sizes is taken; smaller bitmaps are drawn down from it.
        constexpr int kPreferredPixels = 256;
        if (const auto name = m_services.iconName(id); name && !name->isEmpty())
            file = m_services.themes->find(*name, kPreferredPixels, m_services.themeNames);
    }
    std::lock_guard lock(m_mutex);
    // Whoever stored first wins, so every caller sees the same answer.
    return m_icons.emplace(id, std::move(file)).first->second;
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
    std::lock_guard lock(m_mutex);
    m_pending.erase(key);
    return m_bitmaps.emplace(key, std::move(image)).first->second;
}

std::optional<QImage> SourceAppIcon::bitmap(const SourceApp& source, double points, bool dark, double zoom)
{
    if (!source.bundleID || source.bundleID->isEmpty()) return std::nullopt;
    const QString key = bitmapKey(*source.bundleID, points, dark, zoom);
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_bitmaps.find(key); it != m_bitmaps.end()) return it->second;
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
        std::lock_guard lock(m_mutex);
        if (const auto it = m_bitmaps.find(key); it != m_bitmaps.end()) return it->second;
        if (!m_services.executor || !m_pending.insert(key).second) return std::nullopt;
    }
    m_services.executor->post(m_lifetime, [this, id, key, points, zoom] {
        store(key, drawBitmap(id, points, zoom));
        if (m_services.mainQueue)
            m_services.mainQueue->async(m_lifetime, [this, id] { Q_EMIT bitmapReady(id); });
    });
    return std::nullopt;
}

std::size_t SourceAppIcon::cachedIconCount() const
{
    std::lock_guard lock(m_mutex);
    return m_icons.size();
}

std::size_t SourceAppIcon::cachedBitmapCount() const
{
    std::lock_guard lock(m_mutex);
    return m_bitmaps.size();
}

} // namespace tulvo
