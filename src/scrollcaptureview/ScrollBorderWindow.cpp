#include "scrollcaptureview/ScrollBorderWindow.h"

#include "ui/CaptureChromePanel.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace tulvo {

// The window: the whole frame painted in the line's colour and cut to the band around the region.
class ScrollBorderWindow::Frame final : public CaptureChromePanel {
public:
    Frame(const QRectF& region, const ScrollCaptureChromeDeps& deps)
        : m_deps(deps), m_dark(ScrollCaptureChrome::isDark(deps))
    {
        ScrollCaptureChrome::prepareWindow(*this, true);
        setObjectName(QStringLiteral("scrollCaptureBorder"));
        // The region in whole pixels, widened outwards, so the band never reaches into it.
        const QRect inner(QPoint(int(std::floor(region.left())), int(std::floor(region.top()))),
                          QPoint(int(std::ceil(region.right())) - 1, int(std::ceil(region.bottom())) - 1));
        const int out = int(outset);
        const QRect outer = inner.adjusted(-out, -out, out, out);
        setGeometry(outer);
        // The band from `outset` to `outset - lineWidth` outside the region.
        const QRect local(QPoint(0, 0), outer.size());
        setMask(QRegion(local).subtracted(
            QRegion(local.adjusted(int(lineWidth), int(lineWidth), -int(lineWidth), -int(lineWidth)))));
    }

    void setPaused(bool paused)
    {
        if (m_paused == paused) return;
        m_paused = paused;
        update();
    }
    bool isPaused() const { return m_paused; }
    QColor lineColor() const
    {
        return m_paused ? ScrollCaptureChrome::waitingColor(m_dark)
                        : ScrollCaptureChrome::runningColor(m_dark);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        CaptureChromePanel::showEvent(event);
        ScrollCaptureChrome::applySharing(*this, m_deps);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), lineColor());
    }

private:
    ScrollCaptureChromeDeps m_deps;
    bool m_dark = false;
    bool m_paused = false;
};

ScrollBorderWindow::ScrollBorderWindow(const QRectF& region, const ScrollCaptureChromeDeps& deps)
    : m_frame(std::make_unique<Frame>(region, deps))
{
    m_frame->show();
}

ScrollBorderWindow::~ScrollBorderWindow() = default;

void ScrollBorderWindow::setPaused(bool paused)
{
    if (m_frame) m_frame->setPaused(paused);
}

bool ScrollBorderWindow::isPaused() const
{
    return m_frame && m_frame->isPaused();
}

void ScrollBorderWindow::orderOut()
{
    if (!m_frame) return;
    m_frame->hide();
    m_frame.reset();
}

QColor ScrollBorderWindow::lineColor() const
{
    return m_frame ? m_frame->lineColor() : QColor();
}

QWidget* ScrollBorderWindow::window() const
{
    return m_frame.get();
}

QRectF ScrollBorderWindow::frameFor(const QRectF& region)
{
    return region.adjusted(-outset, -outset, outset, outset);
}

} // namespace tulvo
