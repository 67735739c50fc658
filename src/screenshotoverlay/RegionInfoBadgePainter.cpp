#include "screenshotoverlay/RegionInfoBadgePainter.h"

#include "screenshotoverlay/RegionSizeLabel.h"
#include "ui/PanelFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tulvo::RegionInfoBadgePainter {

namespace {

QSizeF textSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

} // namespace

QFont sizeFont()
{
    return panelFont(12, QFont::DemiBold);
}

QFont labelFont()
{
    return panelFont(12, QFont::Medium);
}

QString sizeText(const QRectF& region, double scale)
{
    return RegionSizeLabel::sizeText(region, scale);
}

QSizeF measure(const QString& sizeText, const std::optional<QString>& toggleLabel)
{
    const QSizeF text = textSize(sizeFont(), sizeText);
    double width = text.width() + 2 * textInsetX;
    if (toggleLabel) width += textSize(labelFont(), *toggleLabel).width() + boxGap + boxSide + labelGap;
    return QSizeF(std::ceil(width), std::ceil(text.height() + 2 * textInsetY));
}

std::optional<QRectF> toggleRect(const QRectF& badge, const QString& sizeText,
                                 const std::optional<QString>& toggleLabel)
{
    if (!toggleLabel) return std::nullopt;
    const double x = badge.left() + textInsetX + textSize(sizeFont(), sizeText).width() + toggleAreaGap;
    return QRectF(QPointF(x, badge.top()), QPointF(std::max(x, badge.right()), badge.bottom()));
}

void paint(QPainter& painter, const QRectF& badge, const QString& sizeText,
           const std::optional<QString>& toggleLabel, std::optional<bool> shadowOn, bool toggleHovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.75f));
    painter.drawRoundedRect(badge, cornerRadius, cornerRadius);

    const QFont font = sizeFont();
    const QSizeF text = textSize(font, sizeText);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(badge.left() + textInsetX, badge.top() + textInsetY, text.width(), text.height()),
                     Qt::AlignLeft | Qt::AlignTop, sizeText);

    if (toggleLabel && shadowOn) {
        if (toggleHovered) {
            if (const auto area = toggleRect(badge, sizeText, toggleLabel)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.14f));
                painter.drawRoundedRect(area->adjusted(0, 1, 0, -1), 3, 3);
            }
        }
        const QRectF box(badge.left() + textInsetX + text.width() + boxGap, badge.center().y() - boxSide / 2,
                         boxSide, boxSide);
        const QRectF inset = box.adjusted(0.75, 0.75, -0.75, -0.75);
        QPen outline(Qt::white, 1.5);
        if (*shadowOn) {
            painter.setPen(outline);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(inset, 2.5, 2.5);
            QPainterPath check;
            check.moveTo(inset.left() + 0.24 * inset.width(), inset.center().y());
            check.lineTo(inset.left() + 0.44 * inset.width(), inset.bottom() - 0.28 * inset.height());
            check.lineTo(inset.right() - 0.2 * inset.width(), inset.top() + 0.26 * inset.height());
            QPen mark(QColor::fromRgbF(0.1f, 0.1f, 0.1f), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(mark);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(check);
        } else {
            outline.setColor(QColor::fromRgbF(1, 1, 1, 0.9f));
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(inset, 2.5, 2.5);
        }
        const QFont labelFont = RegionInfoBadgePainter::labelFont();
        const QSizeF label = textSize(labelFont, *toggleLabel);
        painter.setFont(labelFont);
        painter.setPen(Qt::white);
        painter.drawText(
            QRectF(box.right() + labelGap, badge.top() + textInsetY, label.width(), label.height()),
            Qt::AlignLeft | Qt::AlignTop, *toggleLabel);
    }
    painter.restore();
}

} // namespace tulvo::RegionInfoBadgePainter
