#include "panelview/AbbreviationChip.h"

#include "ui/PanelFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tulvo::abbreviation_chip {

namespace {

QColor chipWhite(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

Look look(AbbreviationSurface surface, bool expansionOn, const PanelTheme& theme)
{
    if (surface == AbbreviationSurface::overlay) {
        if (expansionOn) return {chipWhite(1.0), chipWhite(0.22), chipWhite(0.35), false};
        return {chipWhite(0.7), chipWhite(0), chipWhite(0.6), true};
    }
    if (expansionOn) return {theme.accentSoftText(), theme.accentSoft(), theme.accentLine(), false};
    return {theme.fgTertiary(), QColor(Qt::transparent), theme.fgTertiary(), true};
}

QString text(const QString& prefix, const QString& abbreviation)
{
    return prefix + abbreviation;
}

QFont font(double fontSize)
{
    QFont font = panelFont(fontSize, QFont::Medium);
    font.setFamilies({QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QSizeF size(const QString& text, double fontSize, double maxWidth)
{
    const QFontMetricsF metrics(font(fontSize));
    const double width = std::ceil(metrics.horizontalAdvance(text)) + 2 * kPaddingH;
    return {std::min(maxWidth, width), std::ceil(metrics.height() + 2 * kPaddingV)};
}

void paint(QPainter& painter, const QRectF& rect, const QString& text, double fontSize, const Look& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = rect.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(rect, radius, radius);
    painter.fillPath(capsule, look.fill);
    // Stroked inside the edge.
    const double inset = kBorderWidth / 2;
    QPainterPath border;
    border.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    QPen pen(look.outline, kBorderWidth);
    if (look.struckThrough) pen.setDashPattern({kDashOn / kBorderWidth, kDashOff / kBorderWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);

    QFont textFont = font(fontSize);
    textFont.setStrikeOut(look.struckThrough);
    painter.setFont(textFont);
    painter.setPen(look.text);
    const QRectF textRect = rect.adjusted(kPaddingH, 0, -kPaddingH, 0);
    const QString shown = QFontMetricsF(textFont).elidedText(text, Qt::ElideMiddle, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

} // namespace tulvo::abbreviation_chip
