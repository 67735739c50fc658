#include "pinchrome/PinnedInteractiveContainerView.h"

#include "pinchrome/PinnedCardInteraction.h"
#include "pinchrome/PinnedImageChromeIconButton.h"
#include "pinchrome/PinnedImageResizeCursors.h"
#include "pinchrome/PinnedStickerDebugLog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cassert>

namespace tulvo {

namespace Ranges = PinnedInteractiveContainerRanges;

namespace interactive_container_detail {

// The number of a widget's native window, -1 without one (asking would create it).
qlonglong windowNumber(const QWidget* window)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Created)) return -1;
    return static_cast<qlonglong>(window->internalWinId());
}

// The border that marks browsing: a rounded outline in the palette's highlight colour, over the
// content, taking no clicks.
class BrowseBorder final : public QWidget {
public:
    explicit BrowseBorder(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), Ranges::browseBorderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The stroke lies inside the bounds, as a layer border does.
        const double inset = Ranges::browseBorderWidth / 2;
        const QRectF outline = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.drawRoundedRect(outline, Ranges::cornerRadius - inset, Ranges::cornerRadius - inset);
    }
};

// Where the content takes the keyboard: the content itself when it takes focus (or hands it to its
// proxy), else its first descendant that does.
QWidget* keyboardTarget(QWidget& content)
{
    if (content.focusPolicy() != Qt::NoFocus || content.focusProxy()) return &content;
    for (QWidget* child : content.findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus && !child->isHidden()) return child;
    return &content;
}

} // namespace interactive_container_detail

using namespace interactive_container_detail;

// The resize zones: a sheet over everything else whose mask is the edge bands and corner squares, so
// presses there reach it in both states and all other presses go to what lies beneath.
class PinnedInteractiveEdgeZones final : public QWidget {
public:
    explicit PinnedInteractiveEdgeZones(PinnedInteractiveContainerView& container)
        : QWidget(&container), m_container(container)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

    void updateMask()
    {
        if (width() <= 0 || height() <= 0) return;
        // Integer positions within the inclusive reach of each zone: 0...band from the left and
        // top, width - band... from the right, and the same for the corner squares.
        const int w = width();
        const int h = height();
        const int band = static_cast<int>(Ranges::edgeBand);
        const int corner = static_cast<int>(Ranges::cornerSize);
        QRegion zones;
        zones += QRegion(0, 0, band + 1, h);
        zones += QRegion(w - band, 0, band, h);
        zones += QRegion(0, 0, w, band + 1);
        zones += QRegion(0, h - band, w, band);
        zones += QRegion(0, 0, corner + 1, corner + 1);
        zones += QRegion(w - corner, 0, corner, corner + 1);
        zones += QRegion(0, h - corner, corner + 1, corner);
        zones += QRegion(w - corner, h - corner, corner, corner);
        setMask(zones);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->setAccepted(m_container.resizePress(*event)); }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->setAccepted(m_container.resizePress(*event));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_container.resizeDrag(*event)) return;
        const std::optional<PinnedImageResizeEdge> edge = m_container.edgeAt(event->position());
        if (edge)
            setCursor(resizeCursor(*edge));
        else if (m_container.isBrowsing())
            unsetCursor();
        else
            setCursor(Qt::OpenHandCursor);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->setAccepted(m_container.resizeRelease(*event));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        updateMask();
    }

private:
    PinnedInteractiveContainerView& m_container;
};

PinnedInteractiveContainerView::PinnedInteractiveContainerView(QWidget* content,
                                                               PinnedStickerStateOverlayDeps deps,
                                                               QWidget* parent)
    : QWidget(parent), m_content(content)
{
    assert(content);
    setAttribute(Qt::WA_Hover);
    m_content->setParent(this);
    m_overlay = new PinnedStickerStateOverlay(std::move(deps), this);
    m_border = new BrowseBorder(this);
    m_border->hide();
    m_edgeZones = new PinnedInteractiveEdgeZones(*this);
    // Stacked in the order made: content, overlay, border, resize zones on top.
    m_content->show();
    m_overlay->show();
    m_edgeZones->show();

    m_overlay->setForwardScrollTarget(m_content);
    const QPointer<PinnedInteractiveContainerView> weak(this);
    m_overlay->onRightClick = [weak](const QMouseEvent& event) {
        if (weak && weak->onRightClick) weak->onRightClick(event);
    };
    m_overlay->onDoubleClick = [weak] {
        if (weak) weak->setBrowsing(true);
    };
}

PinnedInteractiveContainerView::~PinnedInteractiveContainerView()
{
    removeBrowseObservers();
}

void PinnedInteractiveContainerView::setOnZoomScroll(PinnedZoomScrollHandler handler)
{
    m_overlay->onZoomScroll = std::move(handler);
}

std::optional<PinnedImageResizeEdge> PinnedInteractiveContainerView::edgeAt(const QPointF& point) const
{
    return PinnedCardEdgeHitTester::edge(QRectF(rect()), point, Ranges::edgeBand, Ranges::cornerSize);
}

void PinnedInteractiveContainerView::setContentHidden(bool hidden)
{
    if (m_content->isHidden() != hidden) m_content->setHidden(hidden);
}

void PinnedInteractiveContainerView::setBrowsing(bool browsing)
{
    if (browsing == m_isBrowsing) return;
    stickerLog([this, browsing] {
        return QStringLiteral("setBrowsing(%1) window=%2 appActive=%3")
            .arg(PinnedStickerDebugLog::flag(browsing))
            .arg(windowNumber(window()))
            .arg(PinnedStickerDebugLog::flag(QGuiApplication::applicationState() == Qt::ApplicationActive));
    });
    m_isBrowsing = browsing;
    if (browsing) {
        m_overlay->hide();
        m_border->show();
        m_border->raise();
        m_edgeZones->raise();
        QWidget* top = window();
        top->raise();
        activateForUserInteraction(top);
        if (QWidget* focus = keyboardTarget(*m_content)) focus->setFocus(Qt::OtherFocusReason);
        installBrowseObservers();
    } else {
        m_overlay->show();
        m_border->hide();
        removeBrowseObservers();
        QWidget* top = window();
        if (QWidget* focus = top->focusWidget();
            focus && (focus == m_content || m_content->isAncestorOf(focus)))
            top->setFocus(Qt::OtherFocusReason);
    }
    if (onBrowsingChanged) onBrowsingChanged(browsing);
}

void PinnedInteractiveContainerView::installBrowseObservers()
{
    removeBrowseObservers();
    m_observedWindow = window();
    if (m_observedWindow != this) m_observedWindow->installEventFilter(this);
    qApp->installEventFilter(this);
    m_watchesKeys = true;
}

void PinnedInteractiveContainerView::removeBrowseObservers()
{
    if (m_observedWindow && m_observedWindow != this) m_observedWindow->removeEventFilter(this);
    m_observedWindow = nullptr;
    if (m_watchesKeys) qApp->removeEventFilter(this);
    m_watchesKeys = false;
}

bool PinnedInteractiveContainerView::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_isBrowsing) return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate && watched == m_observedWindow) {
        stickerLog([] {
            return QStringLiteral("didResignKey → leave browsing (newKey=%1)")
                .arg(windowNumber(QApplication::activeWindow()));
        });
        setBrowsing(false);
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // Only keys meant for this container's window.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != window()) return QWidget::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() != Qt::Key_Escape) return QWidget::eventFilter(watched, event);
    event->accept();
    // Escape is claimed before any shortcut, then leaves browsing when it is pressed.
    if (type == QEvent::KeyPress) setBrowsing(false);
    return true;
}

bool PinnedInteractiveContainerView::event(QEvent* event)
{
    // Moves over any part of the container arrive here as hover moves (Qt sends them to every
    // hovered ancestor of the widget under the pointer).
    if (event->type() == QEvent::HoverMove && QGuiApplication::mouseButtons() == Qt::NoButton &&
        onPointerMoved)
        onPointerMoved();
    if (event->type() == QEvent::WindowDeactivate && m_isBrowsing && m_observedWindow == this) {
        stickerLog([] {
            return QStringLiteral("didResignKey → leave browsing (newKey=%1)")
                .arg(windowNumber(QApplication::activeWindow()));
        });
        setBrowsing(false);
    }
    return QWidget::event(event);
}

void PinnedInteractiveContainerView::enterEvent(QEnterEvent* event)
{
    if (onHoverChanged) onHoverChanged(true);
    QWidget::enterEvent(event);
}

void PinnedInteractiveContainerView::leaveEvent(QEvent* event)
{
    if (onHoverChanged) onHoverChanged(false);
    QWidget::leaveEvent(event);
}

void PinnedInteractiveContainerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect bounds = rect();
    m_content->setGeometry(bounds);
    m_overlay->setGeometry(bounds);
    m_border->setGeometry(bounds);
    m_edgeZones->setGeometry(bounds);
    // Rounded corners: whatever the content draws stays inside them.
    if (bounds.isEmpty()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(bounds), Ranges::cornerRadius, Ranges::cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool PinnedInteractiveContainerView::resizePress(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton) return false;
    // The zones lie over the whole container: their positions are the container's.
    const std::optional<PinnedImageResizeEdge> edge = edgeAt(event.position());
    if (!edge) return false;
    QWidget* top = window();
    activateForUserInteraction(top);
    m_resizeStart = ResizeStart{*edge, QRectF(top->geometry()), event.globalPosition()};
    m_edgeZones->setCursor(resizeCursor(*edge));
    return true;
}

bool PinnedInteractiveContainerView::resizeDrag(const QMouseEvent& event)
{
    if (!m_resizeStart || !(event.buttons() & Qt::LeftButton)) return false;
    m_edgeZones->setCursor(resizeCursor(m_resizeStart->edge));
    if (onResizeEdge)
        onResizeEdge(m_resizeStart->frame, m_resizeStart->edge, m_resizeStart->screen,
                     event.globalPosition());
    return true;
}

bool PinnedInteractiveContainerView::resizeRelease(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || !m_resizeStart) return false;
    m_resizeStart.reset();
    return true;
}

} // namespace tulvo
