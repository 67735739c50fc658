#include "editorview/ToolbarSlider.h"

#include "editor/AnnotationEditorController.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"
#include "widgets/BarButton.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace tulvo::editorview {

namespace {

// The value label: a double click asks for the default.
class ValueLabel final : public QLabel {
public:
    ValueLabel(std::function<void()> onDoubleClick, QWidget* parent)
        : QLabel(parent), m_onDoubleClick(std::move(onDoubleClick))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onDoubleClick) m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

ToolbarSlider::ToolbarSlider(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                             Spec spec, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_context(context), m_spec(std::move(spec))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_symbol = new QLabel(this);
    outer->addWidget(m_symbol, 0, Qt::AlignVCenter);

    auto* group = new QHBoxLayout();
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(kSpacing);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kPositions);
    m_slider->setFocusPolicy(Qt::NoFocus);
    group->addWidget(m_slider, 0, Qt::AlignVCenter);

    m_label = new ValueLabel([this] { resetToDefault(); }, this);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = m_label->font();
    font.setPointSizeF(kLabelPoints);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, PanelTheme(m_context.dark).fgSecondary());
    m_label->setPalette(labelPalette);
    group->addWidget(m_label, 0, Qt::AlignVCenter);
    outer->addLayout(group);

    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        if (m_controller) m_controller->beginStyleGesture();
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_controller) m_controller->endStyleGesture();
    });
    connect(m_slider, &QSlider::valueChanged, this, &ToolbarSlider::positionChanged);
    applySpec();
}

void ToolbarSlider::setSpec(Spec spec)
{
    m_spec = std::move(spec);
    applySpec();
}

void ToolbarSlider::applySpec()
{
    auto* outer = static_cast<QHBoxLayout*>(layout());
    outer->setSpacing(m_spec.symbolSpacing);
    m_symbol->setVisible(!m_spec.symbol.isEmpty());
    if (!m_spec.symbol.isEmpty()) {
        const double ratio = devicePixelRatioF();
        m_symbol->setPixmap(QPixmap::fromImage(
            Symbols::image(m_spec.symbol, kSymbolPoints, ratio, PanelTheme(m_context.dark).fgSecondary())));
        m_symbol->setFixedSize(int(kSymbolPoints) + 2, int(kSymbolPoints) + 2);
    }
    m_slider->setFixedWidth(m_spec.sliderWidth);
    m_label->setFixedWidth(m_spec.labelWidth);
    if (!m_spec.tooltip.isEmpty()) {
        if (!m_tooltip)
            m_tooltip = widgets::barTooltip(this, m_context.tooltip, m_spec.tooltip);
        else
            m_tooltip->setText(m_spec.tooltip);
    } else if (m_tooltip) {
        m_tooltip->setText(QString());
    }
    refresh();
}

int ToolbarSlider::position(double value) const
{
    const double span = m_spec.maximum - m_spec.minimum;
    if (!(span > 0)) return 0;
    const double fraction = std::clamp((value - m_spec.minimum) / span, 0.0, 1.0);
    return int(std::lround(fraction * kPositions));
}

double ToolbarSlider::value(int position) const
{
    return m_spec.minimum + (m_spec.maximum - m_spec.minimum) * double(position) / kPositions;
}

void ToolbarSlider::refresh()
{
    if (!read) return;
    const double current = read();
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(position(current));
    m_label->setText(m_spec.label ? m_spec.label(current) : wholeNumberLabel(current));
}

void ToolbarSlider::positionChanged(int position)
{
    if (!write || !m_controller) return;
    if (m_slider->isSliderDown()) {
        write(value(position));
        return;
    }
    // A click on the track or a key: one step of its own.
    m_controller->beginStyleGesture();
    write(value(position));
    m_controller->endStyleGesture();
}

void ToolbarSlider::slideTo(double target)
{
    // Pressing and releasing the knob tell the slider's own signals, as a drag does.
    m_slider->setSliderDown(true);
    m_slider->setValue(position(target));
    m_slider->setSliderDown(false);
}

void ToolbarSlider::resetToDefault()
{
    if (!m_controller || !write || !resetValue) return;
    m_controller->beginStyleGesture();
    write(resetValue());
    m_controller->endStyleGesture();
}

QString ToolbarSlider::wholeNumberLabel(double value)
{
    return QString::number(static_cast<long long>(std::trunc(value)));
}

QString ToolbarSlider::percentLabel(double value)
{
    return QString::number(static_cast<long long>(std::round(value * 100))) + u'%';
}

} // namespace tulvo::editorview
