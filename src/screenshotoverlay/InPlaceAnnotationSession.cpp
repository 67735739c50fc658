#include "screenshotoverlay/InPlaceAnnotationSession.h"

#include "screenshotoverlay/RegionBadgeMotion.h"
#include "screenshotoverlay/RegionInfoBadgeView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace tulvo {

namespace {

// The toolbar's inset in its backdrop.
constexpr int toolbarInsetX = 5;
constexpr int toolbarInsetY = 4;

// A layer over the whole view that only draws: every click goes to what lies under it.
class RegionChromeLayer final : public QWidget {
public:
    RegionChromeLayer(QWidget& parent, std::function<void(QPainter&)> paint)
        : QWidget(&parent), m_paint(std::move(paint))
    {
        setObjectName(QStringLiteral("regionChrome"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(parent.rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_paint) return;
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

// Hands the overlay the pointer gestures that start over the canvas but are the overlay's, from the
// press to the release; the canvas sees none of them.
class CanvasPressRouter final : public QObject {
public:
    CanvasPressRouter(QWidget& canvas, QWidget& view, std::function<bool(QPointF, bool)> routesToOverlay)
        : QObject(&canvas), m_canvas(canvas), m_view(view), m_routesToOverlay(std::move(routesToOverlay))
    {
        canvas.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_canvas) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF point = m_canvas.mapTo(&m_view, mouse->position());
            m_routing =
                m_routesToOverlay && m_routesToOverlay(point, mouse->modifiers() & Qt::ControlModifier);
            if (!m_routing) return false;
            forward(*mouse);
            return true;
        }
        case QEvent::MouseMove:
            if (!m_routing) return false;
            forward(*static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            if (!m_routing) return false;
            m_routing = false;
            forward(*static_cast<QMouseEvent*>(event));
            return true;
        default: return false;
        }
    }

private:
    void forward(const QMouseEvent& event)
    {
        // A double click the overlay does not know as such is a press to it.
        const QEvent::Type type =
            event.type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event.type();
        QMouseEvent mapped(type, m_canvas.mapTo(&m_view, event.position()), event.globalPosition(),
                           event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
        QCoreApplication::sendEvent(&m_view, &mapped);
    }

    QWidget& m_canvas;
    QWidget& m_view;
    std::function<bool(QPointF, bool)> m_routesToOverlay;
    bool m_routing = false;
};

// Lights the badge's check box while the pointer is over it.
class BadgeHoverTracker final : public QObject {
public:
    explicit BadgeHoverTracker(RegionInfoBadgeView& badge) : QObject(&badge), m_badge(badge)
    {
        badge.setMouseTracking(true);
        badge.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_badge) return false;
        if (event->type() == QEvent::MouseMove) {
            const auto area = m_badge.toggleArea();
            const QPointF point = m_badge.mapToParent(static_cast<QMouseEvent*>(event)->position());
            m_badge.setToggleHovered(area && area->contains(point));
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            m_badge.setToggleHovered(false);
        }
        return false;
    }

private:
    RegionInfoBadgeView& m_badge;
};

} // namespace

InPlaceAnnotationSession::InPlaceAnnotationSession(QWidget& view, InPlaceAnnotationEditorFactory& editors,
                                                   std::shared_ptr<MainQueue> mainQueue, const QRectF& region,
                                                   const QImage& image, double scale, Actions actions,
                                                   Badge badge)
    : m_view(view), m_mainQueue(std::move(mainQueue)), m_actions(std::move(actions)), m_region(region),
      m_editor(editors.makeEditor(image, scale, &view)), m_scale(scale)
{
    InPlaceAnnotationEditor::Callbacks callbacks;
    // The endings run once the editor's own event is over: the owner closes the overlay on them,
    // which takes the editor's widgets away.
    callbacks.onFinish = [this](AnnotationAction action) {
        m_mainQueue->async(m_lifetime, [this, action] {
            if (m_actions.finish) m_actions.finish(action);
        });
    };
    callbacks.onConfirm = [this] {
        m_mainQueue->async(m_lifetime, [this] {
            if (m_actions.finish) m_actions.finish(AnnotationAction::copy);
        });
    };
    callbacks.onCancel = [this] {
        m_mainQueue->async(m_lifetime, [this] {
            if (m_actions.cancel) m_actions.cancel();
        });
    };
    // The switches end the editing too, once the toolbar's own event is over.
    if (m_actions.switchToRecording)
        callbacks.onSwitchToRecording = [this] {
            m_mainQueue->async(m_lifetime, [this] {
                if (const auto switchTo = m_actions.switchToRecording) switchTo();
            });
        };
    if (m_actions.switchToScrollCapture)
        callbacks.onSwitchToScrollCapture = [this] {
            m_mainQueue->async(m_lifetime, [this] {
                if (const auto switchTo = m_actions.switchToScrollCapture) switchTo();
            });
        };
    callbacks.onRegionZoom = [this](double delta) {
        if (m_actions.zoomRegion) m_actions.zoomRegion(delta);
    };
    callbacks.onToolbarDrag = [this](QSizeF translation, bool isFirst) { dragToolbar(translation, isFirst); };
    callbacks.onToolbarDragEnded = [this] { endToolbarDrag(); };
    // After the change that caused it, once per change.
    callbacks.onToolbarContentChanged = [this] {
        m_mainQueue->async(m_lifetime, [this] {
            layoutToolbar();
            m_view.update();
        });
    };
    callbacks.hostClaimsPoint = [this](QPointF point) {
        if (const auto badge = shownBadgeFrame(); badge && badge->contains(point)) return true;
        return m_actions.claimsPoint && m_actions.claimsPoint(point);
    };
    m_editor->setCallbacks(std::move(callbacks));

    if (QWidget* canvas = m_editor->canvas()) {
        canvas->setParent(&m_view);
        canvas->setGeometry(m_region.toRect());
        canvas->show();
        m_pressRouter = new CanvasPressRouter(*canvas, m_view, m_actions.routesToOverlay);
    }
    m_chrome = new RegionChromeLayer(m_view, m_actions.paintChrome);
    m_chrome->show();
    m_chrome->raise();
    buildBadge(std::move(badge));
    buildToolbarContainer();
}

InPlaceAnnotationSession::~InPlaceAnnotationSession()
{
    m_lifetime.end();
    m_badgeMotion.reset();
    delete m_badge.data();
    delete m_container.data();
    delete m_chrome.data();
    // The editor takes its canvas with it.
    m_editor.reset();
    m_view.update();
}

QWidget* InPlaceAnnotationSession::canvas() const
{
    return m_editor->canvas();
}

void InPlaceAnnotationSession::buildToolbarContainer()
{
    QWidget* toolbar = m_editor->toolbar();
    if (!toolbar) return;

    auto* container = new QWidget(&m_view);
    container->setObjectName(QStringLiteral("floatingToolbar"));
    auto* shadow = new QGraphicsDropShadowEffect(container);
    shadow->setColor(QColor(0, 0, 0, qRound(0.16 * 255)));
    shadow->setBlurRadius(7 * 2);
    shadow->setOffset(0, 2);
    container->setGraphicsEffect(shadow);

    auto* backdrop = new QFrame(container);
    backdrop->setObjectName(QStringLiteral("floatingToolbarBackdrop"));
    backdrop->setStyleSheet(QStringLiteral("#floatingToolbarBackdrop { background: palette(window); "
                                           "border: 1px solid rgba(0, 0, 0, 46); border-radius: 10px; }"));
    auto* outer = new QHBoxLayout(container);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);
    auto* inner = new QHBoxLayout(backdrop);
    inner->setContentsMargins(toolbarInsetX, toolbarInsetY, toolbarInsetX, toolbarInsetY);
    toolbar->setParent(backdrop);
    toolbar->setMinimumSize(std::max(toolbar->minimumWidth(), toolbarMinimumWidth),
                            std::max(toolbar->minimumHeight(), toolbarMinimumHeight));
    inner->addWidget(toolbar);
    toolbar->show();

    m_container = container;
    container->show();
    container->raise();
    layoutToolbar();
}

void InPlaceAnnotationSession::buildBadge(Badge badge)
{
    if (!badge.settings) return;
    m_badge = new RegionInfoBadgeView(*badge.settings, std::move(badge.toggleLabel), &m_view);
    m_badge->setObjectName(QStringLiteral("regionBadge"));
    new BadgeHoverTracker(*m_badge);
    m_badgeMotion = std::make_unique<RegionBadgeMotion>(*m_badge, [this] {
        return RegionBadgeContext{.region = m_region, .scale = m_scale, .shownToolbar = shownToolbarFrame()};
    });
    m_badge->show();
    m_badge->raise();
    layoutBadge();
}

void InPlaceAnnotationSession::layoutBadge()
{
    if (m_badgeMotion) m_badgeMotion->layout(false);
}

RegionBadgeLayout::Corner InPlaceAnnotationSession::badgeCorner() const
{
    return m_badgeMotion ? m_badgeMotion->corner() : RegionBadgeLayout::Corner::topLeft;
}

std::optional<QRectF> InPlaceAnnotationSession::shownBadgeFrame() const
{
    if (!m_badge || m_badge->isHidden()) return std::nullopt;
    return QRectF(m_badge->geometry());
}

void InPlaceAnnotationSession::layoutToolbar()
{
    if (!m_container) return;
    // From the toolbar itself: its size may have changed this turn, before the layouts heard of it.
    // A toolbar whose layout fixes its size keeps its old size until that layout runs again: a row
    // that went would still count.
    QWidget* toolbar = m_editor->toolbar();
    if (toolbar && toolbar->layout()) toolbar->layout()->activate();
    const QSize content = toolbar ? toolbar->sizeHint().expandedTo(toolbar->minimumSize()) : QSize();
    const QSize hint = content + QSize(2 * toolbarInsetX, 2 * toolbarInsetY);
    const auto placed =
        FloatingToolbarPlacement::place(QSizeF(hint), QSizeF(m_view.size()), m_region, m_manualAnchor);
    m_container->setGeometry(placed.frame.toRect());
    // The badge keeps clear of the toolbar.
    layoutBadge();
    if (placed.above != m_placedAbove) {
        m_placedAbove = placed.above;
        // Published after this layout, and only when it flips.
        m_mainQueue->async(m_lifetime,
                           [this, above = placed.above] { m_editor->setToolbarPlacedAbove(above); });
    }
}

std::optional<QRectF> InPlaceAnnotationSession::shownToolbarFrame() const
{
    if (!m_container || m_container->isHidden()) return std::nullopt;
    return QRectF(m_container->geometry());
}

void InPlaceAnnotationSession::setRegion(const QRectF& region)
{
    if (m_manualAnchor && m_container &&
        FloatingToolbarPlacement::dropsManualAnchor(QSizeF(m_container->size()), QSizeF(m_view.size()),
                                                    *m_manualAnchor, region))
        m_manualAnchor.reset();
    m_region = region;
    if (QWidget* canvas = m_editor->canvas()) canvas->setGeometry(region.toRect());
    layoutToolbar();
    updateChrome();
}

void InPlaceAnnotationSession::setCornerRadius(double radius)
{
    QWidget* canvas = m_editor->canvas();
    if (!canvas) return;
    const double r = std::min(radius, std::min(canvas->width(), canvas->height()) / 2.0);
    if (r <= 0) {
        canvas->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(canvas->rect()), r, r);
    canvas->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void InPlaceAnnotationSession::setHidden(bool hidden)
{
    for (QWidget* widget : {chrome(), toolbarContainer(), static_cast<QWidget*>(badge())})
        if (widget) widget->setVisible(!hidden);
    // Shown again beside the region as it is now, clear of the toolbar as it is now.
    if (!hidden) layoutBadge();
    QWidget* canvas = this->canvas();
    if (!canvas) return;
    // The canvas is made see-through rather than hidden: a gesture that began on it reaches the
    // overlay through it, and Qt drops the rest of a gesture whose widget hides (the release too,
    // which would leave the region changing for good).
    if (hidden) {
        auto* invisible = new QGraphicsOpacityEffect(canvas);
        invisible->setOpacity(0);
        canvas->setGraphicsEffect(invisible);
    } else {
        canvas->setGraphicsEffect(nullptr);
    }
    canvas->setAttribute(Qt::WA_TransparentForMouseEvents, hidden);
}

void InPlaceAnnotationSession::updateChrome()
{
    if (m_chrome) m_chrome->update();
}

void InPlaceAnnotationSession::dragToolbar(QSizeF translation, bool isFirst)
{
    if (!m_container) return;
    m_manualAnchor = m_drag.moved(translation, isFirst, QRectF(m_container->geometry()));
    layoutToolbar();
}

void InPlaceAnnotationSession::endToolbarDrag()
{
    m_drag.end();
}

} // namespace tulvo
