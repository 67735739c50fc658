#include "recordingsession/RecordingStatusItemStyle.h"

#include "recordingtargets/RecordingDestination.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tulvo::RecordingStatusItemStyle {

namespace {

// The disc's radius over half the symbol's side: a little air around it.
constexpr double kDiscRadius = 0.92;
// The record symbol: the ring cut out between these radii (over the disc's), the dot inside it.
constexpr double kRingOuter = 0.62;
constexpr double kRingInner = 0.46;
// The pause symbol: each bar's width and height and the gap between them, over the disc's radius.
constexpr double kBarWidth = 0.2;
constexpr double kBarHeight = 0.9;
constexpr double kBarGap = 0.24;
// The one-row look: the margin around the symbol and the time's size, over the icon's height.
constexpr double kRowMargin = 0.08;
constexpr double kRowTextSize = 0.62;
// The stacked look of a narrow tray: the symbol's share of the height.
constexpr double kStackedSymbolShare = 0.5;

// The time set with every digit in a cell as wide as the widest digit.
class TitleLayout {
public:
    TitleLayout(const QString& text, const QFont& font) : m_text(text), m_metrics(font)
    {
        for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
            m_digitCell = std::max(m_digitCell, m_metrics.horizontalAdvance(digit));
    }

    double width() const
    {
        double total = 0;
        for (const QChar character : m_text)
            total += advance(character);
        return total;
    }

    // Draws the text with its left end at x and its baseline at y.
    void draw(QPainter& painter, double x, double y) const
    {
        for (const QChar character : m_text) {
            const double cell = advance(character);
            const double offset =
                character.isDigit() ? (cell - m_metrics.horizontalAdvance(character)) / 2 : 0;
            painter.drawText(QPointF(x + offset, y), QString(character));
            x += cell;
        }
    }

    double ascent() const { return m_metrics.ascent(); }
    double descent() const { return m_metrics.descent(); }

private:
    double advance(QChar character) const
    {
        return character.isDigit() ? m_digitCell : m_metrics.horizontalAdvance(character);
    }

    QString m_text;
    QFontMetricsF m_metrics;
    double m_digitCell = 0;
};

QImage transparentImage(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void drawImageFitted(QPainter& painter, const QImage& image, const QRectF& box)
{
    if (image.isNull() || box.isEmpty()) return;
    const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    painter.drawImage(target, image);
}

} // namespace

QColor symbolColor(bool paused)
{
    return QColor::fromRgb(paused ? kPausedOrange : kRecordingRed);
}

QFont titleFont(int pixelSize)
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Medium);
    font.setPixelSize(std::max(pixelSize, 1));
    return font;
}

QString title(double elapsed)
{
    return u' ' + RecordingDestination::durationString(elapsed);
}

QImage symbolImage(bool paused, int side)
{
    QImage image = transparentImage(side, side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double radius = image.width() / 2.0 * kDiscRadius;

    painter.setBrush(symbolColor(paused));
    painter.drawEllipse(centre, radius, radius);

    // The cut-outs show the panel through the symbol, as one palette colour does.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    if (paused) {
        const double width = radius * kBarWidth;
        const double height = radius * kBarHeight;
        const double top = centre.y() - height / 2;
        painter.drawRect(QRectF(centre.x() - radius * kBarGap / 2 - width, top, width, height));
        painter.drawRect(QRectF(centre.x() + radius * kBarGap / 2, top, width, height));
    } else {
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(centre, radius * kRingOuter, radius * kRingOuter);
        ring.addEllipse(centre, radius * kRingInner, radius * kRingInner);
        painter.drawPath(ring);
    }
    return image;
}

void apply(RecordingStatusItem& item, bool live, bool paused, const QImage& idleImage)
{
    if (!live) {
        item.length = RecordingStatusItem::Length::square;
        item.title.clear();
        item.imageOnly = true;
        item.image = idleImage;
        return;
    }
    item.length = RecordingStatusItem::Length::variable;
    item.image = symbolImage(paused);
    item.imageOnly = false;
    if (item.title.isEmpty()) item.title = title(0);
}

QImage iconImage(const RecordingStatusItem& item, QSize slot, const QColor& textColor)
{
    const int height = slot.height() > 0 ? slot.height() : kDefaultHeight;
    if (item.imageOnly) {
        QImage icon = transparentImage(height, height);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawImageFitted(painter, item.image, QRectF(0, 0, height, height));
        return icon;
    }

    const double margin = std::round(height * kRowMargin);
    const double symbolSide = height - 2 * margin;
    const TitleLayout row(item.title, titleFont(int(std::lround(height * kRowTextSize))));
    const int rowWidth = int(std::ceil(margin + symbolSide + row.width() + margin));

    if (slot.width() <= 0 || slot.width() >= rowWidth) {
        QImage icon = transparentImage(rowWidth, height);
        QPainter painter(&icon);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        drawImageFitted(painter, item.image, QRectF(margin, margin, symbolSide, symbolSide));
        painter.setPen(textColor);
        painter.setFont(titleFont(int(std::lround(height * kRowTextSize))));
        row.draw(painter, margin + symbolSide, (height + row.ascent() - row.descent()) / 2);
        return icon;
    }

    // Too narrow for one row: the symbol above, the time under it, as large as the room allows.
    const int width = slot.width();
    const double stackedSymbol = std::round(height * kStackedSymbolShare);
    const QString time = item.title.trimmed();
    const double textRoom = height - stackedSymbol;
    int pixelSize = std::max(1, int(std::floor(textRoom)));
    for (; pixelSize > 1; --pixelSize) {
        const TitleLayout candidate(time, titleFont(pixelSize));
        if (candidate.width() <= width && candidate.ascent() + candidate.descent() <= textRoom + 1) break;
    }
    const TitleLayout stacked(time, titleFont(pixelSize));
    QImage icon = transparentImage(width, height);
    QPainter painter(&icon);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    drawImageFitted(painter, item.image,
                    QRectF((width - stackedSymbol) / 2, 0, stackedSymbol, stackedSymbol));
    painter.setPen(textColor);
    painter.setFont(titleFont(pixelSize));
    stacked.draw(painter, (width - stacked.width()) / 2,
                 stackedSymbol + (textRoom + stacked.ascent() - stacked.descent()) / 2);
    return icon;
}

QString toolTip(const RecordingStatusItem& item)
{
    return item.imageOnly ? QString() : item.title;
}

} // namespace tulvo::RecordingStatusItemStyle
