#include "previews/WaveformAreaView.h"

#include "previews/WaveformView.h"
#include "ui/SymbolRegistry.h"

#include <QPainter>

namespace tulvo {

WaveformAreaView::WaveformAreaView(Look look, Source source, QWidget* parent)
    : QWidget(parent), m_look(look), m_source(std::move(source))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(kSpinnerTurnMilliseconds);
    m_spin.setLoopCount(-1);
    QObject::connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

WaveformAreaView::State WaveformAreaView::stateOf(const std::optional<std::vector<float>>& waveform,
                                                  bool loaded)
{
    if (waveform && !waveform->empty()) return State::bars;
    return loaded ? State::placeholder : State::progress;
}

void WaveformAreaView::refresh()
{
    const bool spinning = isVisible() && m_source.state() == State::progress;
    if (spinning && m_spin.state() != QAbstractAnimation::Running) m_spin.start();
    if (!spinning && m_spin.state() == QAbstractAnimation::Running) m_spin.stop();
    update();
}

void WaveformAreaView::showEvent(QShowEvent*)
{
    refresh();
}

void WaveformAreaView::hideEvent(QHideEvent*)
{
    refresh();
}

void WaveformAreaView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelTheme theme = m_source.theme();
    const QPointF centre = QRectF(rect()).center();
    switch (m_source.state()) {
    case State::bars:
        WaveformView::paint(painter, QRectF(rect()).adjusted(m_look.inset, 0, -m_look.inset, 0),
                            m_source.samples(), theme.accent(), m_look.barWidth, m_look.barSpacing);
        break;
    case State::placeholder: {
        const double side = m_look.placeholderSymbolSize;
        Symbols::paint(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                       QStringLiteral("waveform"), theme.fgSecondary());
        break;
    }
    case State::progress: {
        const double side = m_look.spinnerSize;
        const QRectF ring(centre.x() - side / 2, centre.y() - side / 2, side, side);
        QColor track = theme.fgTertiary();
        track.setAlphaF(0.35F);
        painter.setPen(QPen(track, 2));
        painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(theme.fgSecondary(), 2, Qt::SolidLine, Qt::RoundCap));
        const int start = static_cast<int>(-m_spin.currentValue().toDouble() * 16) + 90 * 16;
        painter.drawArc(ring.adjusted(1, 1, -1, -1), start, 100 * 16);
        break;
    }
    }
}

} // namespace tulvo
