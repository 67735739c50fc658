#include "pinfile/PinnedFileView.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "files/FileMetadata.h"
#include "localization/Localizer.h"
#include "pin/PinnedStickerAppearance.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pinfile/PinnedFileOpening.h"
#include "pinsession/PinnedImageSessionController.h"
#include "quicklook/QuickLookThumbnail.h"
#include "settings/DesktopAppearance.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/PanelFont.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <utility>

namespace tulvo {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QFont nameFont()
{
    return panelFont(PinnedFileView::kNamePointSize, QFont::DemiBold);
}

QFont metaFont()
{
    return panelFont(PinnedFileView::kMetaPointSize, QFont::Medium);
}

// Greedy wrapping at any character: the lines `text` takes at `width`.
QStringList wrapped(const QString& text, const QFontMetricsF& metrics, double width)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width) {
            lines.append(line);
            line.clear();
        }
        line += c;
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

void paintOutline(QPainter& painter, const QRectF& bounds, const QColor& accent)
{
    QColor outline = accent;
    outline.setAlphaF(float(PinnedStickerTransparentRevealAppearance::kBorderOpacity));
    const double radius = PinnedStickerTransparentRevealAppearance::kCornerRadius;
    painter.setPen(QPen(outline, PinnedStickerTransparentRevealAppearance::kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

QStringList middleElidedLines(const QString& name, const QFontMetricsF& metrics, double width, int maxLines)
{
    if (name.isEmpty() || width <= 0 || maxLines < 1) return {};
    QStringList whole = wrapped(name, metrics, width);
    if (whole.size() <= maxLines) return whole;
    // The most characters kept around the ellipsis that still fit the lines.
    qsizetype low = 0;
    qsizetype high = name.size() - 1;
    QStringList best = wrapped(kEllipsis, metrics, width);
    while (low <= high) {
        const qsizetype kept = (low + high) / 2;
        const qsizetype head = (kept + 1) / 2;
        const QStringList lines =
            wrapped(name.left(head) + kEllipsis + name.right(kept - head), metrics, width);
        if (lines.size() <= maxLines) {
            best = lines;
            low = kept + 1;
        } else {
            high = kept - 1;
        }
    }
    return best;
}

PinnedFileView::PinnedFileView(QString path, PinnedImageSessionController& sessionController,
                               const PinnedFileCardServices& services, PinnedFileCardCallbacks callbacks,
                               QWidget* parent)
    : QWidget(parent), m_path(std::move(path)), m_session(sessionController), m_services(services)
{
    setAttribute(Qt::WA_TranslucentBackground);
    PinnedCardInteractionOverlay overlay = PinnedCardInteractionOverlay::forPin(
        m_session, std::move(callbacks.onHoverChanged), std::move(callbacks.onPointerMoved),
        std::move(callbacks.onRightClick));
    overlay.onDoubleClick = m_lifetime.bind([this] {
        if (m_services.workspace)
            PinnedFileOpening::open(m_services.fileAccess, m_path, *m_services.workspace);
    });
    overlay.reservedBottom = 0;
    m_interaction = overlay.makeView(this);
    m_interaction->setGeometry(rect());

    using Session = PinnedImageSessionController;
    connect(&m_session, &Session::opacityChanged, this, qOverload<>(&QWidget::update));
    connect(&m_session, &Session::isCommandRevealingTransparentStickerChanged, this,
            qOverload<>(&QWidget::update));
    setToolTip(m_services.texts.text(QStringLiteral("sticker.hint.file")));
    load();
}

PinnedFileView::~PinnedFileView()
{
    m_lifetime.end();
}

void PinnedFileView::load()
{
    if (!m_services.executor || !m_services.mainQueue) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : kFallbackScale;
    auto meta = onMainThread<std::optional<QString>>(m_services.mainQueue, m_lifetime,
                                                     [this](std::optional<QString> line) {
                                                         m_meta = std::move(line);
                                                         update();
                                                     });
    auto thumbnail = onMainThread<QImage>(m_services.mainQueue, m_lifetime, [this](QImage image) {
        if (!image.isNull()) m_thumbnail = std::move(image);
        update();
    });
    // The work holds what it reads by value and the services, which outlive every pin.
    m_services.executor->post([path = m_path, scale, access = &m_services.fileAccess,
                               texts = &m_services.texts, meta = std::move(meta),
                               thumbnail = std::move(thumbnail)] {
        meta(FileMetadata::describe(*access, path, *texts));
        thumbnail(QuickLookThumbnail::generateDetailed(*access, path, kThumbnailMaxSize, scale).image);
    });
}

bool PinnedFileView::isDark() const
{
    return m_services.appearance && m_services.appearance->systemIsDark();
}

bool PinnedFileView::isRevealingTransparent() const
{
    return PinnedStickerTransparentRevealPolicy::shouldShowRevealBorder(
        m_session.opacity(), m_session.isCommandRevealingTransparentSticker());
}

QStringList PinnedFileView::nameLines() const
{
    const QRectF inner = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    return middleElidedLines(QFileInfo(m_path).fileName(), QFontMetricsF(nameFont()), inner.width(),
                             kNameMaxLines);
}

void PinnedFileView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    if (isRevealingTransparent()) {
        paintOutline(painter, bounds, palette().color(QPalette::Highlight));
        return;
    }
    const PanelTheme theme(isDark());
    painter.setOpacity(m_session.opacity());
    const double radius = PinnedStickerTransparentRevealAppearance::kCornerRadius;
    QPainterPath card;
    card.addRoundedRect(bounds, radius, radius);
    painter.fillPath(card, theme.background());
    painter.setPen(QPen(theme.stroke(), 1));
    painter.drawPath(card);

    const QRectF inner = bounds.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF metaMetrics(metaFont());
    const QStringList lines = nameLines();
    double textHeight = nameMetrics.height() * double(lines.size());
    if (m_meta) textHeight += kTextSpacing + metaMetrics.height();

    // The thumbnail takes what the text leaves.
    const QRectF area(inner.left(), inner.top(), inner.width(),
                      std::max(0.0, inner.height() - textHeight - kSpacing));
    if (m_thumbnail) {
        QSizeF fitted = QSizeF(m_thumbnail->size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, *m_thumbnail);
    } else {
        const QRectF symbolArea = area.adjusted(kPlaceholderPadding, kPlaceholderPadding,
                                                -kPlaceholderPadding, -kPlaceholderPadding);
        const double side = std::min(symbolArea.width(), symbolArea.height());
        if (side > 0)
            Symbols::paint(
                painter,
                QRectF(symbolArea.center().x() - side / 2, symbolArea.center().y() - side / 2, side, side),
                QStringLiteral("doc"), theme.fgSecondary());
    }

    double y = area.bottom() + kSpacing;
    painter.setFont(nameFont());
    painter.setPen(theme.fgPrimary());
    for (const QString& line : lines) {
        painter.drawText(QRectF(inner.left(), y, inner.width(), nameMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += nameMetrics.height();
    }
    if (m_meta) {
        y += kTextSpacing;
        painter.setFont(metaFont());
        painter.setPen(theme.fgSecondary());
        painter.drawText(QRectF(inner.left(), y, inner.width(), metaMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         metaMetrics.elidedText(*m_meta, Qt::ElideRight, inner.width()));
    }
}

void PinnedFileView::resizeEvent(QResizeEvent*)
{
    m_interaction->setGeometry(rect());
}

} // namespace tulvo
