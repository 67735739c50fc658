#include "presentationview/PresentationFrameIndicatorWindow.h"

#include "presentationview/PresentationWindowFlags.h"
#include "ui/CaptureChromePanel.h"
#include "ui/CaptureChromeWindow.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QVBoxLayout>

namespace tulvo::presentationview {

PresentationFrameView::PresentationFrameView(QColor accent, QWidget* parent)
    : QWidget(parent), m_accent(accent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PresentationFrameView::setAccent(QColor accent)
{
    m_accent = accent;
    update();
}

void PresentationFrameView::paintOutline(QPainter& painter, const QRectF& bounds, QColor accent)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const auto stroke = [&](double inset, double width, double opacity) {
        QColor color = accent;
        color.setAlphaF(static_cast<float>(opacity));
        painter.setPen(QPen(color, width));
        painter.drawRect(bounds.adjusted(inset, inset, -inset, -inset));
    };
    for (int i = 0; i < kGlowRings; ++i) {
        stroke(kGlowFirstInset + kGlowInsetStep * i, kGlowLineWidth,
               kGlowOpacity * (kGlowRings - i) / static_cast<double>(kGlowRings));
    }
    stroke(kBorderInset, kBorderLineWidth, kBorderOpacity);
}

void PresentationFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOutline(painter, QRectF(rect()), m_accent);
}

PresentationFrameIndicatorWindow::PresentationFrameIndicatorWindow(const PresentationViewContext& context,
                                                                   const QRect& screenFrame)
    : m_context(context)
{
    m_panel = new CaptureChromePanel(nullptr, chromeWindowFlags() | Qt::WindowTransparentForInput);
    prepareOverlayWindow(*m_panel);
    m_view = new PresentationFrameView(m_context.currentTheme().accent(), m_panel);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_panel->setWindowOpacity(0);
    setFrame(screenFrame);
}

PresentationFrameIndicatorWindow::~PresentationFrameIndicatorWindow()
{
    close();
}

void PresentationFrameIndicatorWindow::setFrame(const QRect& screenFrame)
{
    if (!m_panel) return;
    m_panel->setGeometry(screenFrame);
    applyShape();
}

QRect PresentationFrameIndicatorWindow::frame() const
{
    return m_panel ? m_panel->geometry() : QRect();
}

void PresentationFrameIndicatorWindow::applyShape()
{
    // Without a compositing manager the inside would show the window's own pixels: keep only the
    // band that is drawn.
    if (m_context.composites()) {
        m_panel->clearMask();
        return;
    }
    const QRect whole(QPoint(0, 0), m_panel->size());
    const int band = PresentationFrameView::kBandWidth;
    m_panel->setMask(QRegion(whole).subtracted(QRegion(whole.adjusted(band, band, -band, -band))));
}

void PresentationFrameIndicatorWindow::setHiddenForCapture(bool hidden)
{
    if (!m_panel || hidden == m_hiddenForCapture) return;
    m_hiddenForCapture = hidden;
    if (m_fade) m_fade->stop();
    if (hidden) {
        m_panel->hide();
    } else if (m_wanted) {
        m_panel->setWindowOpacity(1);
        m_panel->show();
        m_panel->raise();
    }
}

void PresentationFrameIndicatorWindow::setVisible(bool visible)
{
    if (!m_panel) return;
    m_wanted = visible;
    if (m_hiddenForCapture) return;
    if (m_fade) m_fade->stop();
    auto* fade = new QPropertyAnimation(m_panel, "windowOpacity", m_panel);
    fade->setDuration(kFadeMilliseconds);
    fade->setEndValue(visible ? 1.0 : 0.0);
    m_fade = fade;
    if (visible) {
        m_view->setAccent(m_context.currentTheme().accent());
        applyShape();
        m_panel->show();
        m_panel->raise();
        if (QWindow* window = m_panel->windowHandle())
            CaptureChromeWindow::applySharingType(*window, m_context.currentSharingType());
    } else {
        QPointer<CaptureChromePanel> panel = m_panel;
        QObject::connect(fade, &QPropertyAnimation::finished, m_panel, [panel] {
            // Shown again meanwhile: it stays.
            if (panel && panel->windowOpacity() <= 0) panel->hide();
        });
    }
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PresentationFrameIndicatorWindow::close()
{
    if (m_fade) m_fade->stop();
    if (m_panel) {
        m_panel->hide();
        delete m_panel;
    }
    m_view = nullptr;
}

QWidget* PresentationFrameIndicatorWindow::panel() const
{
    return m_panel;
}

double PresentationFrameIndicatorWindow::opacity() const
{
    return m_panel && m_panel->isVisible() ? m_panel->windowOpacity() : 0;
}

} // namespace tulvo::presentationview
