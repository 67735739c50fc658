#include "previews/ColorPreviewPane.h"

#include "localization/Localizer.h"
#include "previews/CheckerboardBackground.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

constexpr double kRingOpacity = 0.58;
constexpr double kRingFactor = 0.028;
constexpr double kHairlineOpacity = 0.14;
constexpr double kHairlineWidth = 0.5;
constexpr double kShadowOpacity = 0.22;
constexpr double kShadowBlurFactor = 0.08;
constexpr double kShadowOffsetFactor = 0.045;

constexpr double kSwatchFraction = 0.82;
constexpr double kSwatchMin = 96;
constexpr double kSwatchMax = 360;
constexpr double kCheckerCell = 11;
constexpr double kCheckerOpacity = 0.12;

constexpr double kSectionPaddingH = 20;
constexpr double kSectionPaddingV = 16;
constexpr double kGridSpacing = 10;
constexpr double kRowPaddingH = 15;
constexpr double kRowPaddingV = 11;
constexpr double kRowSpacing = 12;
constexpr double kRowTextSpacing = 3;
constexpr double kFormatRowCornerRadius = 11;
constexpr double kLabelFontSize = 11;
constexpr double kLabelLetterSpacing = 0.5;
constexpr double kValueFontSize = 14.5;
constexpr double kValueMinScale = 0.8;
constexpr double kCopySymbolSize = 14;

QFont labelFont()
{
    QFont font = panelFont(kLabelFontSize, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kLabelLetterSpacing);
    return font;
}

QFont valueFont(double points)
{
    QFont font = panelFont(points, QFont::Normal);
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// ClipColorSwatch

ClipColorSwatch::ClipColorSwatch(const ClipColor& color, double diameter, QWidget* parent)
    : QWidget(parent), m_color(color), m_diameter(diameter)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void ClipColorSwatch::setColor(const ClipColor& color)
{
    if (color == m_color) return;
    m_color = color;
    update();
}

void ClipColorSwatch::setDiameter(double diameter)
{
    m_diameter = diameter;
    updateGeometry();
    update();
}

QSize ClipColorSwatch::sizeHint() const
{
    // Room for the shadow below and around.
    const int side = int(std::ceil(m_diameter * (1 + 2 * (kShadowBlurFactor + kShadowOffsetFactor))));
    return QSize(side, side);
}

QColor ClipColorSwatch::fillColor(const ClipColor& color)
{
    return QColor::fromRgbF(float(color.red() / 255.0), float(color.green() / 255.0),
                            float(color.blue() / 255.0), float(color.alpha()));
}

double ClipColorSwatch::ringWidth(double diameter)
{
    return std::max(1.0, kRingFactor * diameter);
}

void ClipColorSwatch::paint(QPainter& painter, const QPointF& center, const ClipColor& color, double diameter)
{
    if (!(diameter > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = diameter / 2;

    // The shadow: a blurred disc offset downwards, drawn as a radial fade.
    const double blur = kShadowBlurFactor * diameter;
    const QPointF shadowCenter = center + QPointF(0, kShadowOffsetFactor * diameter);
    const double outer = radius + blur;
    QRadialGradient shadow(shadowCenter, outer);
    const double solid = std::max(0.0, (radius - blur) / outer);
    shadow.setColorAt(0, withOpacity(Qt::black, kShadowOpacity));
    shadow.setColorAt(solid, withOpacity(Qt::black, kShadowOpacity));
    shadow.setColorAt(1, withOpacity(Qt::black, 0));
    // Only outside the swatch, so that a translucent colour shows what lies behind it, not its shadow.
    QPainterPath outside;
    outside.addEllipse(shadowCenter, outer, outer);
    QPainterPath disc;
    disc.addEllipse(center, radius, radius);
    painter.fillPath(outside.subtracted(disc), shadow);

    const QRectF circle(center.x() - radius, center.y() - radius, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor(color));
    painter.drawEllipse(circle);

    painter.setBrush(Qt::NoBrush);
    const double ring = ringWidth(diameter);
    painter.setPen(QPen(withOpacity(Qt::white, kRingOpacity), ring));
    painter.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    painter.setPen(QPen(withOpacity(Qt::black, kHairlineOpacity), kHairlineWidth));
    const double hairline = kHairlineWidth / 2;
    painter.drawEllipse(circle.adjusted(hairline, hairline, -hairline, -hairline));
    painter.restore();
}

void ClipColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()).center(), m_color, m_diameter);
}

// ---------------------------------------------------------------------------------------------------
// ColorPreviewPane

ColorPreviewPane::ColorPreviewPane(const PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_formats(m_input.color.formats())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ColorPreviewPane::update(const ColorPreviewInput& input)
{
    const bool changed = !(input.color == m_input.color);
    m_input = input;
    if (changed) {
        m_formats = m_input.color.formats();
        m_hovered = -1;
        m_pressed = -1;
    }
    QWidget::update();
}

void ColorPreviewPane::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    QWidget::update();
}

double ColorPreviewPane::swatchDiameter(const QSizeF& area)
{
    return std::clamp(std::min(area.width(), area.height()) * kSwatchFraction, kSwatchMin, kSwatchMax);
}

QString ColorPreviewPane::copiedMessage(const QString& label, const Localizer* texts)
{
    if (!texts) return label + QStringLiteral(" copied");
    return texts->text(QStringLiteral("color.formatCopied"), label);
}

double ColorPreviewPane::rowHeight() const
{
    return 2 * kRowPaddingV + QFontMetricsF(labelFont()).height() + kRowTextSpacing +
           QFontMetricsF(valueFont(kValueFontSize)).height();
}

double ColorPreviewPane::sectionHeight() const
{
    const int rows = (int(m_formats.size()) + 1) / 2;
    return 2 * kSectionPaddingV + rows * rowHeight() + std::max(0, rows - 1) * kGridSpacing;
}

QRectF ColorPreviewPane::notationSection() const
{
    const double height = sectionHeight();
    return QRectF(0, std::max(0.0, this->height() - height), width(), height);
}

QRectF ColorPreviewPane::swatchArea() const
{
    return QRectF(0, 0, width(), notationSection().top());
}

QRectF ColorPreviewPane::formatRowRect(int index) const
{
    if (index < 0 || index >= int(m_formats.size())) return {};
    const QRectF section = notationSection();
    const double columnWidth = std::max(10.0, (section.width() - 2 * kSectionPaddingH - kGridSpacing) / 2);
    const int row = index / 2;
    const int column = index % 2;
    // The grid is centred in the section.
    const double gridWidth = 2 * columnWidth + kGridSpacing;
    const double left = section.center().x() - gridWidth / 2;
    return QRectF(left + column * (columnWidth + kGridSpacing),
                  section.top() + kSectionPaddingV + row * (rowHeight() + kGridSpacing), columnWidth,
                  rowHeight());
}

QSize ColorPreviewPane::sizeHint() const
{
    return QSize(420, int(std::ceil(sectionHeight() + 240)));
}

QSize ColorPreviewPane::minimumSizeHint() const
{
    return QSize(120, int(std::ceil(sectionHeight())));
}

int ColorPreviewPane::rowAt(const QPointF& point) const
{
    for (int index = 0; index < int(m_formats.size()); ++index)
        if (formatRowRect(index).contains(point)) return index;
    return -1;
}

void ColorPreviewPane::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    if (row == m_hovered) return;
    m_hovered = row;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::update();
}

void ColorPreviewPane::leaveEvent(QEvent*)
{
    if (m_hovered < 0) return;
    m_hovered = -1;
    QWidget::update();
}

void ColorPreviewPane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = rowAt(event->position());
    event->accept();
}

void ColorPreviewPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int row = rowAt(event->position());
    const int pressed = m_pressed;
    m_pressed = -1;
    event->accept();
    if (row < 0 || row != pressed) return;
    const ClipColor::Format format = m_formats[std::size_t(row)];
    // The caller may replace this pane: nothing of it is touched afterwards.
    if (const auto copy = m_input.onCopyFormat)
        copy(format.value, copiedMessage(format.label, m_services.texts));
}

void ColorPreviewPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = swatchArea();
    if (!area.isEmpty()) {
        Checkerboard::paint(painter, area, kCheckerCell, kCheckerOpacity);
        ClipColorSwatch::paint(painter, area.center(), m_input.color, swatchDiameter(area.size()));
    }
    const QRectF section = notationSection();
    painter.fillRect(section, m_theme.background());
    for (int index = 0; index < int(m_formats.size()); ++index)
        paintRow(painter, index);
    painter.fillRect(QRectF(section.left(), section.top(), section.width(), 1), m_theme.stroke());
}

void ColorPreviewPane::paintRow(QPainter& painter, int index) const
{
    const ClipColor::Format& format = m_formats[std::size_t(index)];
    const QRectF rect = formatRowRect(index);
    const QRectF edge = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(edge, kFormatRowCornerRadius, kFormatRowCornerRadius);
    painter.fillPath(shape, m_theme.card());
    painter.setPen(QPen(index == m_hovered ? m_theme.accentLine() : m_theme.stroke(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QRectF inner = rect.adjusted(kRowPaddingH, kRowPaddingV, -kRowPaddingH, -kRowPaddingV);
    const QRectF symbol(inner.right() - kCopySymbolSize, inner.center().y() - kCopySymbolSize / 2,
                        kCopySymbolSize, kCopySymbolSize);
    Symbols::paint(painter, symbol, QStringLiteral("doc.on.doc"), m_theme.fgTertiary());
    const double textWidth = std::max(0.0, symbol.left() - kRowSpacing - inner.left());

    const QFont label = labelFont();
    const QFontMetricsF labelMetrics(label);
    painter.setFont(label);
    painter.setPen(m_theme.fgTertiary());
    const QRectF labelRect(inner.left(), inner.top(), textWidth, labelMetrics.height());
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                     labelMetrics.elidedText(format.label.toUpper(), Qt::ElideRight, textWidth));

    // A long value shrinks down to 0.8 of its size, then is cut.
    QFont value = valueFont(kValueFontSize);
    const double natural = QFontMetricsF(value).horizontalAdvance(format.value);
    if (natural > textWidth && natural > 0)
        value = valueFont(kValueFontSize * std::max(kValueMinScale, textWidth / natural));
    const QFontMetricsF valueMetrics(value);
    const double valueTop = labelRect.bottom() + kRowTextSpacing;
    painter.setFont(value);
    painter.setPen(m_theme.fgPrimary());
    painter.drawText(QRectF(inner.left(), valueTop, textWidth, inner.bottom() - valueTop),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     valueMetrics.elidedText(format.value, Qt::ElideRight, textWidth));
}

} // namespace tulvo
