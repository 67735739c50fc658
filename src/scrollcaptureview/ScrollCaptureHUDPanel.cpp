#include "scrollcaptureview/ScrollCaptureHUDPanel.h"

#include "scrollcapture/ScrollCaptureHUDModel.h"
#include "ui/CaptureChromePanel.h"
#include "ui/PanelTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <functional>

namespace tulvo {

// The window: the bar on a rounded card in the bar's background colour, see-through outside the
// card where the desktop composites and cut to the card's shape elsewhere.
class ScrollCaptureHUDPanel::Window final : public CaptureChromePanel {
public:
    Window(const ScrollCaptureChromeDeps& deps, ScrollCaptureHUDModel& model, ScrollCaptureHUDActions actions)
        : m_deps(deps), m_composites(ScrollCaptureChrome::composites(deps)),
          m_theme(ScrollCaptureChrome::isDark(deps))
    {
        ScrollCaptureChrome::prepareWindow(*this, false);
        setObjectName(QStringLiteral("scrollCaptureHUD"));
        setAttribute(Qt::WA_TranslucentBackground, m_composites);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_bar = new ScrollCaptureHUDBar(model, *deps.texts, deps.tooltip, std::move(actions),
                                        m_theme.isDark(), this);
        layout->addWidget(m_bar);
    }

    ScrollCaptureHUDBar* bar() const { return m_bar; }
    // Called after every change of the window's size.
    std::function<void()> onResized;

protected:
    void showEvent(QShowEvent* event) override
    {
        CaptureChromePanel::showEvent(event);
        ScrollCaptureChrome::applySharing(*this, m_deps);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        CaptureChromePanel::resizeEvent(event);
        if (!m_composites) setMask(QRegion(card().toFillPolygon().toPolygon()));
        if (onResized) onResized();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(card(), m_theme.barBackground(m_composites));
        painter.setPen(QPen(m_theme.stroke(), 1));
        painter.drawPath(card());
    }

private:
    QPainterPath card() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        return path;
    }

    ScrollCaptureChromeDeps m_deps;
    bool m_composites;
    PanelTheme m_theme;
    ScrollCaptureHUDBar* m_bar = nullptr;
};

ScrollCaptureHUDPanel::ScrollCaptureHUDPanel(ScrollCaptureChromeDeps deps) : m_deps(std::move(deps)) {}

ScrollCaptureHUDPanel::~ScrollCaptureHUDPanel()
{
    close();
}

QPointF ScrollCaptureHUDPanel::placement(const QSizeF& size, const QRectF& region, const QRectF& visible)
{
    // Below the region; above it when the bar would come closer than the margin to the bottom.
    double y = region.bottom() + regionGap;
    if (y + size.height() > visible.bottom() - screenMargin)
        y = std::max(region.top() - regionGap - size.height(), visible.top() + screenMargin);
    // Centred on the region, inside the margins; the right margin wins when both cannot be kept.
    double x = region.center().x() - size.width() / 2;
    x = std::max(x, visible.left() + screenMargin);
    x = std::min(x, visible.right() - size.width() - screenMargin);
    return {x, y};
}

void ScrollCaptureHUDPanel::show(const QRectF& region, ScrollCaptureHUDModel& model,
                                 ScrollCaptureHUDActions actions)
{
    show(region, model, std::move(actions), ScrollCaptureChrome::qtScreens());
}

void ScrollCaptureHUDPanel::show(const QRectF& region, ScrollCaptureHUDModel& model,
                                 ScrollCaptureHUDActions actions,
                                 const std::vector<ScrollChromeScreen>& screens)
{
    close();
    m_region = region;
    m_window = std::make_unique<Window>(m_deps, model, std::move(actions));
    m_visible = ScrollCaptureChrome::visibleFrame(region, screens);
    m_window->adjustSize();
    const QSize size = m_window->sizeHint().expandedTo(m_window->size());
    const QPointF origin = placement(QSizeF(size), region, m_visible);
    m_window->setGeometry(QRect(origin.toPoint(), size));
    // A tooltip above a bar under the region would cover the region's bottom rows, and the stream
    // would capture it: there, tooltips go beside their buttons.
    widgets::setBarTooltipPlacement(m_window.get(), tooltipPlacement(origin, region));
    m_window->onResized = [this] { place(); };
    m_window->show();
}

void ScrollCaptureHUDPanel::place()
{
    if (!m_window) return;
    const QPoint origin = placement(QSizeF(m_window->size()), m_region, m_visible).toPoint();
    if (m_window->pos() != origin) m_window->move(origin);
}

widgets::AnnotationTooltip::Placement ScrollCaptureHUDPanel::tooltipPlacement(const QPointF& origin,
                                                                              const QRectF& region)
{
    return origin.y() >= region.bottom() ? widgets::AnnotationTooltip::Placement::beside
                                         : widgets::AnnotationTooltip::Placement::above;
}

void ScrollCaptureHUDPanel::close()
{
    if (!m_window) return;
    m_window->onResized = nullptr;
    m_window->hide();
    // The session closes the bar, or drops it, from a click on one of its own buttons: the window
    // goes once that event is handled.
    m_window.release()->deleteLater();
}

bool ScrollCaptureHUDPanel::overlapsRegion() const
{
    return m_window && QRectF(m_window->geometry()).intersects(m_region);
}

void ScrollCaptureHUDPanel::setHiddenWhileGrabbing(bool hidden)
{
    if (m_window) m_window->setVisible(!hidden);
}

QWidget* ScrollCaptureHUDPanel::window() const
{
    return m_window.get();
}

ScrollCaptureHUDBar* ScrollCaptureHUDPanel::bar() const
{
    return m_window ? m_window->bar() : nullptr;
}

} // namespace tulvo
