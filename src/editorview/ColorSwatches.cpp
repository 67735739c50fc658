#include "editorview/ColorSwatches.h"

#include "editor/AnnotationEditorController.h"
#include "editor/RecentAnnotationColors.h"
#include "editorview/AnnotationColorPanel.h"
#include "localization/Localizer.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace tulvo::editorview {

ColorSwatch::ColorSwatch(annotation::RGBAColor color, QColor ringColor, QWidget* parent)
    : QWidget(parent), m_color(color), m_ringColor(std::move(ringColor))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_Hover);
}

void ColorSwatch::setSelected(bool selected)
{
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

QSize ColorSwatch::sizeHint() const
{
    return {int(kDiameter), int(kDiameter)};
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, kDiameter, kDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.qColor());
    painter.drawEllipse(circle);

    const double width = m_selected ? kSelectedRingWidth : kRingWidth;
    QColor ring = m_selected ? palette().color(QPalette::Highlight) : m_ringColor;
    if (!m_selected) ring.setAlphaF(float(ring.alphaF() * kRingOpacity));
    QPen pen(ring, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the circle's edge, as a ring laid over the fill.
    painter.drawEllipse(circle.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

void ColorSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (onClick) onClick(1);
}

void ColorSwatch::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    if (onClick) onClick(2);
}

ColorSwatches::ColorSwatches(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                             QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_context(context)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_customColor = new widgets::BarButton(
        m_context.tooltip, QStringLiteral("paintpalette"),
        m_context.texts ? m_context.texts->string(QStringLiteral("annotation.customColor")) : QString(),
        [this] {
            openPicker(m_controller ? std::optional(m_controller->style().strokeColor.get()) : std::nullopt);
        },
        this);
    layout->addWidget(m_customColor, 0, Qt::AlignVCenter);
    refresh();
}

void ColorSwatches::refresh()
{
    std::vector<annotation::RGBAColor> colors;
    if (m_controller) colors = m_controller->style().availableColors();
    if (colors != m_shown) {
        // A swatch may be the one whose click led here: it goes once its event is over.
        for (ColorSwatch* swatch : m_swatches) {
            layout()->removeWidget(swatch);
            swatch->hide();
            swatch->deleteLater();
        }
        m_swatches.clear();
        auto* row = static_cast<QHBoxLayout*>(layout());
        const QColor ring = PanelTheme(m_context.dark).fgSecondary();
        for (std::size_t i = 0; i < colors.size(); ++i) {
            auto* swatch = new ColorSwatch(colors[i], ring, this);
            swatch->onClick = [this, color = colors[i]](int clickCount) { clicked(color, clickCount); };
            row->insertWidget(int(i), swatch, 0, Qt::AlignVCenter);
            m_swatches.push_back(swatch);
        }
        m_shown = colors;
    }
    if (!m_controller) return;
    const annotation::RGBAColor current = m_controller->style().strokeColor;
    for (ColorSwatch* swatch : m_swatches)
        swatch->setSelected(editor::isApproximately(swatch->color(), current));
}

void ColorSwatches::clicked(const annotation::RGBAColor& color, int clickCount)
{
    if (m_context.tooltip) m_context.tooltip->cancel();
    if (clickCount < 2) {
        if (m_controller) m_controller->style().setStrokeColor(color);
        return;
    }
    openPicker(color);
}

void ColorSwatches::openPicker(std::optional<annotation::RGBAColor> initial)
{
    if (!m_context.colorPanel) return;
    m_context.colorPanel->present(initial, [controller = m_controller, recent = m_context.recentColors](
                                               const annotation::RGBAColor& picked) {
        if (controller) controller->style().setStrokeColorLive(picked);
        if (recent) recent->noteUse(picked);
    });
}

} // namespace tulvo::editorview
