#include "ui/SyncStatusBadges.h"

#include "localization/Localizer.h"
#include "ui/PanelFont.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace tulvo {

namespace {

// The caption text style of the badge's label.
constexpr double kCaptionPoints = 10;

QFont captionFont()
{
    return panelFont(kCaptionPoints);
}

} // namespace

QColor SyncStatusVisual::secondaryColor()
{
    return QColor(0x8E, 0x8E, 0x93);
}
QColor SyncStatusVisual::orangeColor()
{
    return QColor(0xFF, 0x95, 0x00);
}
QColor SyncStatusVisual::greenColor()
{
    return QColor(0x34, 0xC7, 0x59);
}
QColor SyncStatusVisual::blueColor()
{
    return QColor(0x00, 0x7A, 0xFF);
}

QString SyncStatusVisual::labelKey(ClipSyncSituation situation)
{
    switch (situation) {
    case ClipSyncSituation::excluded: return QStringLiteral("sync.details.state.excluded");
    case ClipSyncSituation::recordPending: return QStringLiteral("sync.details.state.pending");
    case ClipSyncSituation::syncedNoAsset: return QStringLiteral("sync.details.state.synced");
    case ClipSyncSituation::originalUploaded: return QStringLiteral("sync.details.state.originalUploaded");
    case ClipSyncSituation::originalUploading: return QStringLiteral("sync.details.state.originalPending");
    case ClipSyncSituation::downloadable: return QStringLiteral("sync.details.state.downloadable");
    case ClipSyncSituation::onlyRemote: return QStringLiteral("sync.details.state.onlyRemote");
    }
    return {};
}

SyncStatusVisual SyncStatusVisual::of(ClipSyncSituation situation, const Localizer& localizer)
{
    const QString label = localizer.text(labelKey(situation));
    switch (situation) {
    case ClipSyncSituation::excluded: return {QStringLiteral("nosign"), secondaryColor(), label};
    case ClipSyncSituation::recordPending: return {QStringLiteral("arrow.up.circle"), orangeColor(), label};
    case ClipSyncSituation::syncedNoAsset:
    case ClipSyncSituation::originalUploaded:
        return {QStringLiteral("checkmark.icloud.fill"), greenColor(), label};
    case ClipSyncSituation::originalUploading:
        return {QStringLiteral("icloud.and.arrow.up"), orangeColor(), label};
    case ClipSyncSituation::downloadable:
        return {QStringLiteral("icloud.and.arrow.down"), blueColor(), label};
    case ClipSyncSituation::onlyRemote: return {QStringLiteral("icloud.slash"), secondaryColor(), label};
    }
    return {QStringLiteral("nosign"), secondaryColor(), label};
}

SyncStatusBadge::SyncStatusBadge(SyncStatusVisual style, bool actionable, QWidget* parent)
    : QWidget(parent), m_style(std::move(style)), m_actionable(actionable)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_style.label);
}

void SyncStatusBadge::setStyle(const SyncStatusVisual& style)
{
    m_style = style;
    setAccessibleName(m_style.label);
    updateGeometry();
    update();
}

void SyncStatusBadge::setActionable(bool actionable)
{
    m_actionable = actionable;
    update();
}

QColor SyncStatusBadge::fill(const SyncStatusVisual& style, bool actionable)
{
    return faded(style.color, actionable ? kActionableFillOpacity : kFillOpacity);
}

QSize SyncStatusBadge::sizeHint() const
{
    const QFontMetricsF metrics(captionFont());
    const double width = kSymbolPoints + kSpacing + metrics.horizontalAdvance(m_style.label) + 2 * kPaddingX;
    const double height = std::max(kSymbolPoints, metrics.height()) + 2 * kPaddingY;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void SyncStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(m_style, m_actionable));
    painter.drawRoundedRect(bounds, radius, radius);
    if (m_actionable) {
        // Inside the capsule's edge.
        const double inset = kOutlineWidth / 2;
        painter.setPen(QPen(faded(m_style.color, kOutlineOpacity), kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset,
                                radius - inset);
    }
    const QRectF content = bounds.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    Symbols::paint(
        painter,
        QRectF(content.left(), content.center().y() - kSymbolPoints / 2, kSymbolPoints, kSymbolPoints),
        m_style.icon, m_style.color);
    painter.setFont(captionFont());
    painter.setPen(m_style.color);
    painter.drawText(content.adjusted(kSymbolPoints + kSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     m_style.label);
}

CircularSyncProgress::CircularSyncProgress(double progress, QColor color, QWidget* parent)
    : QWidget(parent), m_progress(progress), m_drawn(shownFraction(progress)), m_color(std::move(color))
{
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_drawn = value.toDouble();
        update();
    });
}

double CircularSyncProgress::shownFraction(double progress)
{
    if (std::isnan(progress)) return kMinimumFraction;
    return std::max(std::min(progress, 1.0), kMinimumFraction);
}

void CircularSyncProgress::setProgress(double progress)
{
    if (progress == m_progress) return;
    m_progress = progress;
    m_animation->stop();
    m_animation->setStartValue(m_drawn);
    m_animation->setEndValue(shownFraction(progress));
    m_animation->start();
}

void CircularSyncProgress::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CircularSyncProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height()) - kLineWidth;
    if (side <= 0) return;
    const QRectF circle(rect().center().x() + 0.5 - side / 2, rect().center().y() + 0.5 - side / 2, side,
                        side);
    QPen track(faded(m_color, kTrackOpacity), kLineWidth, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.drawEllipse(circle);
    QPen arc(m_color, kLineWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    // From the top, clockwise (Qt counts sixteenths of a degree, counter-clockwise from three o'clock).
    painter.drawArc(circle, 90 * 16, -int(std::lround(m_drawn * 360 * 16)));
}

} // namespace tulvo
