#include "previews/FileContentThumbnail.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "files/FileMetadata.h"
#include "localization/Localizer.h"
#include "ui/PanelFont.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace tulvo {

namespace FileThumbnails {

QRectF contentFrame(const QSizeF& imagePoints, const QRectF& area)
{
    if (imagePoints.isEmpty() || area.isEmpty()) return {};
    QSizeF size = imagePoints;
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

double shadowOpacity(const PanelTheme& theme)
{
    return theme.isDark() ? 0.35 : 0.14;
}

double screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2.0;
}

void load(std::shared_ptr<QuickLookThumbnailCache> cache, BackgroundExecutor& executor,
          std::shared_ptr<MainQueue> mainQueue, const QString& path, int maxPixel, Done done)
{
    if (!cache || !mainQueue) {
        if (done) done(std::nullopt, false);
        return;
    }
    executor.post([cache = std::move(cache), mainQueue = std::move(mainQueue), path, maxPixel,
                   done = std::move(done)]() mutable {
        const std::optional<QuickLookThumbnail::Result> result = cache->cachedDetailed(path, maxPixel, 1);
        mainQueue->async([result, done = std::move(done)] {
            if (!done) return;
            if (result)
                done(result->image, result->isFileIcon);
            else
                done(std::nullopt, false);
        });
    });
}

} // namespace FileThumbnails

namespace {

// A soft drop shadow under a rounded rectangle: layers that grow by the blur's steps, fading out.
void paintSoftShadow(QPainter& painter, const QRectF& rect, double radius, double blur, double offsetY,
                     double opacity)
{
    constexpr int steps = 8;
    painter.save();
    painter.setPen(Qt::NoPen);
    const QRectF base = rect.translated(0, offsetY);
    for (int step = steps; step >= 1; --step) {
        const double grow = blur * step / steps - blur / 2;
        QPainterPath path;
        path.addRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + std::max(0.0, grow),
                            radius + std::max(0.0, grow));
        painter.fillPath(path, withOpacity(Qt::black, opacity / steps));
    }
    painter.restore();
}

struct IconLayout {
    QRectF image;
    QRectF name;
    QRectF meta;
    QString nameText;
};

IconLayout iconLayout(const QRectF& area, const QSizeF& imagePoints, const QString& name,
                      const std::optional<QString>& meta)
{
    IconLayout layout;
    const QSizeF box(FileThumbnails::iconMaxPoints, FileThumbnails::iconMaxPoints);
    const QSizeF image = imagePoints.isEmpty() ? box : imagePoints.scaled(box, Qt::KeepAspectRatio);
    const QFontMetricsF nameMetrics(panelFont(FileThumbnails::nameFontSize, QFont::DemiBold));
    const double width = std::max(0.0, area.width() - 16);
    // At most two lines, the middle left out.
    layout.nameText = nameMetrics.elidedText(name, Qt::ElideMiddle, std::max(0.0, width * 2 - 24));
    const QRectF nameBounds = nameMetrics.boundingRect(
        QRectF(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWrapAnywhere, layout.nameText);
    const double nameHeight = std::min(nameBounds.height(), nameMetrics.lineSpacing() * 2);
    const double metaHeight =
        meta ? QFontMetricsF(panelFont(FileThumbnails::metaFontSize, QFont::Medium)).height() : 0;
    const double total = image.height() + FileThumbnails::iconSpacing + nameHeight +
                         (meta ? FileThumbnails::textSpacing + metaHeight : 0);
    double y = area.center().y() - total / 2;
    layout.image = QRectF(area.center().x() - image.width() / 2, y, image.width(), image.height());
    y += image.height() + FileThumbnails::iconSpacing;
    layout.name = QRectF(area.left() + 8, y, width, nameHeight);
    y += nameHeight + FileThumbnails::textSpacing;
    if (meta) layout.meta = QRectF(area.left() + 8, y, width, metaHeight);
    return layout;
}

} // namespace

FileContentThumbnail::FileContentThumbnail(const PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

FileContentThumbnail::~FileContentThumbnail() = default;

void FileContentThumbnail::setPath(const QString& path)
{
    if (path == m_path && m_generation != 0) return;
    m_path = path;
    load();
}

void FileContentThumbnail::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    update();
}

QSize FileContentThumbnail::sizeHint() const
{
    return QSize(320, 240);
}

QSize FileContentThumbnail::minimumSizeHint() const
{
    return QSize(0, 0);
}

void FileContentThumbnail::load()
{
    const std::uint64_t generation = ++m_generation;
    // What the previous path showed goes at once; the new path's picture replaces nothing stale.
    m_loaded.reset();
    m_meta.reset();
    update();
    if (!m_services.thumbnails || !m_services.executor || !m_services.mainQueue || m_path.isEmpty()) return;
    m_scale = FileThumbnails::screenScale();
    const QString path = m_path;
    const double scale = m_scale;
    auto cache = m_services.thumbnails;
    auto mainQueue = m_services.mainQueue;
    auto answer = m_lifetime.bind([this, generation](std::optional<QuickLookThumbnail::Result> result) {
        if (generation != m_generation) return;
        m_loaded = std::move(result);
        if (m_loaded && m_loaded->isFileIcon) loadMeta(generation);
        update();
        Q_EMIT loadedChanged();
    });
    m_services.executor->post([cache, mainQueue, path, scale, answer]() mutable {
        std::optional<QuickLookThumbnail::Result> result =
            cache->cachedDetailed(path, FileThumbnails::requestPoints, scale);
        mainQueue->async([answer, result = std::move(result)]() mutable { answer(std::move(result)); });
    });
}

void FileContentThumbnail::loadMeta(std::uint64_t generation)
{
    if (!m_services.fileAccess || !m_services.texts) return;
    auto access = m_services.fileAccess;
    const Localizer* texts = m_services.texts;
    auto mainQueue = m_services.mainQueue;
    const QString path = m_path;
    auto answer = m_lifetime.bind([this, generation](std::optional<QString> meta) {
        if (generation != m_generation) return;
        m_meta = std::move(meta);
        update();
        Q_EMIT loadedChanged();
    });
    m_services.executor->post([access, texts, mainQueue, path, answer]() mutable {
        std::optional<QString> meta = FileMetadata::describe(*access, path, *texts);
        mainQueue->async([answer, meta = std::move(meta)]() mutable { answer(std::move(meta)); });
    });
}

QRectF FileContentThumbnail::imageFrame() const
{
    if (!m_loaded || m_loaded->image.isNull()) return {};
    const QSizeF points = QSizeF(m_loaded->image.size()) / std::max(m_scale, 1.0);
    if (m_loaded->isFileIcon)
        return iconLayout(QRectF(rect()), points, QFileInfo(m_path).fileName(), m_meta).image;
    return FileThumbnails::contentFrame(points, QRectF(rect()));
}

void FileContentThumbnail::paintEvent(QPaintEvent*)
{
    if (!m_loaded || m_loaded->image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF points = QSizeF(m_loaded->image.size()) / std::max(m_scale, 1.0);
    if (m_loaded->isFileIcon) {
        const IconLayout layout = iconLayout(QRectF(rect()), points, QFileInfo(m_path).fileName(), m_meta);
        painter.drawImage(layout.image, m_loaded->image);
        painter.setFont(panelFont(FileThumbnails::nameFontSize, QFont::DemiBold));
        painter.setPen(m_theme.fgPrimary());
        painter.drawText(layout.name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                         layout.nameText);
        if (m_meta) {
            const QFont font = panelFont(FileThumbnails::metaFontSize, QFont::Medium);
            painter.setFont(font);
            painter.setPen(m_theme.fgTertiary());
            painter.drawText(layout.meta, Qt::AlignHCenter | Qt::AlignTop,
                             QFontMetricsF(font).elidedText(*m_meta, Qt::ElideRight, layout.meta.width()));
        }
        return;
    }
    const QRectF frame = FileThumbnails::contentFrame(points, QRectF(rect()));
    if (frame.isEmpty()) return;
    paintSoftShadow(painter, frame, FileThumbnails::cornerRadius, FileThumbnails::shadowBlur,
                    FileThumbnails::shadowOffsetY, FileThumbnails::shadowOpacity(m_theme));
    QPainterPath shape;
    shape.addRoundedRect(frame, FileThumbnails::cornerRadius, FileThumbnails::cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(frame, m_loaded->image);
    painter.restore();
    painter.setPen(QPen(m_theme.stroke(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace tulvo
