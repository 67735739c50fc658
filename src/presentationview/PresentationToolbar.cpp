#include "presentationview/PresentationToolbar.h"

#include "localization/Localizer.h"
#include "presentation/PresentationLayout.h"
#include "presentationview/PresentationToolbarBar.h"
#include "presentationview/PresentationWindowFlags.h"
#include "ui/CaptureChromePanel.h"
#include "ui/CaptureChromeWindow.h"
#include "widgets/AnnotationTooltip.h"
#include "widgets/BarButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace tulvo::presentationview {

PresentationToolbarGrip::PresentationToolbarGrip(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
}

void PresentationToolbarGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor dot = palette().color(QPalette::PlaceholderText);
    dot.setAlphaF(static_cast<float>(kDotOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    const int columns = isVertical ? 4 : 2;
    const int rows = isVertical ? 2 : 4;
    const QPointF first(width() / 2.0 - (columns - 1) * kDotPitch / 2,
                        height() / 2.0 - (rows - 1) * kDotPitch / 2);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            painter.drawEllipse(first + QPointF(column * kDotPitch, row * kDotPitch), kDotDiameter / 2,
                                kDotDiameter / 2);
}

void PresentationToolbarGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) m_last = event->globalPosition().toPoint();
    event->accept();
}

void PresentationToolbarGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_last || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint now = event->globalPosition().toPoint();
    const QPoint delta = now - *m_last;
    m_last = now;
    if (!delta.isNull() && onDrag) onDrag(delta);
}

void PresentationToolbarGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_last) return;
    m_last.reset();
    if (onDragEnded) onDragEnded();
}

// The rounded translucent background; reports right clicks on it.
class PresentationToolbar::Container final : public QWidget {
public:
    explicit Container(QWidget* parent) : QWidget(parent) {}
    std::function<void(QPoint)> onRightClick;
    QColor fill;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, fill);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton && onRightClick)
            onRightClick(event->globalPosition().toPoint());
        event->accept();
    }
};

PresentationToolbar::PresentationToolbar(PresentationViewContext context,
                                         PresentationToolbarCallbacks callbacks, Environment environment)
    : m_context(std::move(context)), m_callbacks(std::move(callbacks)), m_environment(std::move(environment))
{
}

PresentationToolbar::~PresentationToolbar()
{
    close();
}

QWidget* PresentationToolbar::panel() const
{
    return m_panel;
}

std::vector<PresentationScreen> PresentationToolbar::allScreens() const
{
    return m_environment.screens ? m_environment.screens() : std::vector<PresentationScreen>{};
}

std::vector<PresentationScreen> PresentationToolbar::allowed() const
{
    return m_callbacks.allowedScreens ? m_callbacks.allowedScreens() : allScreens();
}

void PresentationToolbar::show(PresentationToolbarModel& model, const PresentationToolbarActions& actions,
                               const PresentationScreen& screen,
                               const std::optional<PresentationDockPlacement>& dock)
{
    close();
    m_model = &model;
    const PanelTheme theme = m_context.currentTheme();
    m_panel = new CaptureChromePanel(nullptr, chromeWindowFlags() | Qt::X11BypassWindowManagerHint);
    prepareOverlayWindow(*m_panel);
    if (m_context.texts)
        m_panel->setWindowTitle(m_context.texts->text(QStringLiteral("present.window.toolbar")));
    m_panel->setPalette(widgets::barPalette(theme));
    m_container = new Container(m_panel);
    m_container->fill = theme.barBackground(m_context.composites());
    m_container->onRightClick = [this](QPoint point) {
        if (m_callbacks.onRightClick) m_callbacks.onRightClick(point);
    };
    m_grip = new PresentationToolbarGrip(m_container);
    m_grip->onDrag = [this](QPoint delta) { drag(delta); };
    m_grip->onDragEnded = [this] { dragEnded(); };
    m_bar = new PresentationToolbarBar(model, actions, m_context.texts, m_context.tooltip,
                                       m_environment.effectsOffered, m_container);

    m_dock = dock ? std::optional(dock->edge) : std::nullopt;
    m_dockAlong = dock ? dock->along : 0.5;
    m_dockScreenID = dock ? std::optional(screen.displayID) : std::nullopt;
    m_barSize = {};
    applyOrientation(m_dock && isVertical(*m_dock));

    QRect frame;
    if (m_dock)
        frame = dockedFrame(*m_dock, screen);
    else
        frame = QRect(floatingOrigin(screen, m_barSize), m_barSize);
    m_panel->setGeometry(frame);
    applyShape();
    m_panel->show();
    m_panel->raise();
    if (QWindow* window = m_panel->windowHandle())
        CaptureChromeWindow::applySharingType(*window, m_context.currentSharingType());
}

void PresentationToolbar::close()
{
    if (m_context.tooltip) m_context.tooltip->cancel();
    if (m_panel) {
        m_panel->hide();
        delete m_panel;
    }
    m_container = nullptr;
    m_grip = nullptr;
    m_bar = nullptr;
    m_model = nullptr;
    m_isDragging = false;
    m_dragStartPointer.reset();
}

void PresentationToolbar::layOutContent()
{
    const bool vertical = m_grip->isVertical;
    const QSize host = m_bar->sizeHint();
    QSize size;
    if (vertical) {
        size = QSize(host.width() + 2 * kAcrossInset,
                     kGripStart + kGripLength + kHostGap + host.height() + kHostEndInset);
        m_grip->setGeometry(kAcrossInset, kGripStart, size.width() - 2 * kAcrossInset, kGripLength);
        m_bar->setGeometry(kAcrossInset, kGripStart + kGripLength + kHostGap, size.width() - 2 * kAcrossInset,
                           host.height());
    } else {
        size = QSize(kGripStart + kGripLength + kHostGap + host.width() + kHostEndInset,
                     host.height() + 2 * kAcrossInset);
        m_grip->setGeometry(kGripStart, kAcrossInset, kGripLength, size.height() - 2 * kAcrossInset);
        m_bar->setGeometry(kGripStart + kGripLength + kHostGap, kAcrossInset, host.width(),
                           size.height() - 2 * kAcrossInset);
    }
    m_container->setGeometry(QRect(QPoint(0, 0), size));
    m_barSize = size;
    if (!vertical) m_horizontalWidth = size.width();
}

void PresentationToolbar::applyOrientation(bool vertical)
{
    if (!m_model || !m_container || !m_grip) return;
    if (vertical == m_model->isVertical() && !m_barSize.isEmpty()) return;
    m_model->setVertical(vertical);
    m_grip->isVertical = vertical;
    m_grip->update();
    m_bar->refresh();
    layOutContent();
}

void PresentationToolbar::applyShape()
{
    if (!m_panel) return;
    if (m_context.composites()) {
        m_panel->clearMask();
        return;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_panel->size())), kCornerRadius, kCornerRadius);
    m_panel->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

QPoint PresentationToolbar::floatingOrigin(const PresentationScreen& screen, QSize size) const
{
    const QRectF area(screen.visibleFrame);
    const std::optional<QPointF> relative =
        m_environment.storedRelativeOrigin ? m_environment.storedRelativeOrigin() : std::nullopt;
    const QPointF origin = relative ? PresentationLayout::toolbarOrigin(*relative, QSizeF(size), area)
                                    : PresentationLayout::defaultToolbarOrigin(QSizeF(size), area);
    return origin.toPoint();
}

std::optional<PresentationScreen> PresentationToolbar::dockScreen() const
{
    if (!m_dock || !m_dockScreenID) return std::nullopt;
    for (const PresentationScreen& screen : allScreens())
        if (screen.displayID == *m_dockScreenID) return screen;
    return std::nullopt;
}

std::optional<PresentationScreen> PresentationToolbar::hostScreen() const
{
    if (auto docked = dockScreen()) return docked;
    if (!m_panel) return std::nullopt;
    const QRect frame = m_panel->geometry();
    const auto screens = allScreens();
    for (const PresentationScreen& screen : screens)
        if (screen.frame.contains(frame.center())) return screen;
    for (const PresentationScreen& screen : screens)
        if (screen.frame.intersects(frame)) return screen;
    for (const PresentationScreen& screen : screens) {
        const QRect grown =
            screen.visibleFrame.adjusted(-frame.width(), -frame.height(), frame.width(), frame.height());
        if (grown.intersects(frame)) return screen;
    }
    return std::nullopt;
}

QRect PresentationToolbar::dockedFrame(PresentationToolbarDock edge,
                                       const std::optional<PresentationScreen>& screen) const
{
    const QRectF area =
        screen ? QRectF(screen->visibleFrame) : (m_panel ? QRectF(m_panel->geometry()) : QRectF());
    return PresentationLayout::dockedFrame(edge, QSizeF(m_barSize), m_dockAlong, area).toRect();
}

void PresentationToolbar::dockTo(PresentationToolbarDock edge, double along, const PresentationScreen& screen)
{
    if (!m_panel) return;
    m_dock = edge;
    m_dockAlong = along;
    m_dockScreenID = screen.displayID;
    applyOrientation(isVertical(edge));
    m_panel->setGeometry(dockedFrame(edge, screen));
    applyShape();
    if (m_callbacks.onDockChanged) m_callbacks.onDockChanged(PresentationDockPlacement{edge, along});
}

void PresentationToolbar::undock()
{
    if (!m_dock || !m_panel) return;
    m_dock.reset();
    m_dockScreenID.reset();
    applyOrientation(false);
    // The top edge stays where it was.
    const QPoint topLeft = m_panel->geometry().topLeft();
    m_panel->setGeometry(QRect(topLeft, m_barSize));
    applyShape();
}

void PresentationToolbar::drag(QPoint delta)
{
    if (!m_panel) return;
    const QPoint pointer = m_environment.pointer ? m_environment.pointer() : QPoint();
    if (!m_isDragging) {
        m_isDragging = true;
        if (!m_dock && m_model && !m_model->isVertical())
            m_dragStartPointer = pointer;
        else
            m_dragStartPointer.reset();
    }
    const QPoint origin = m_panel->pos() + delta;
    std::optional<PresentationScreen> under;
    for (const PresentationScreen& screen : allowed()) {
        if (screen.frame.contains(pointer)) {
            under = screen;
            break;
        }
    }
    if (!under) return;
    m_panel->move(origin);
    if (!m_model) return;
    const bool vertical = m_model->isVertical();
    const auto edge = PresentationLayout::dockEdge(
        QPointF(pointer), m_dragStartPointer ? std::optional(QPointF(*m_dragStartPointer)) : std::nullopt,
        QRectF(under->visibleFrame), vertical ? kVerticalThreshold : kHorizontalThreshold,
        vertical ? std::nullopt
                 : std::optional(PresentationLayout::HorizontalBar{m_horizontalWidth, kGripCentre}));
    const bool wanted = edge && isVertical(*edge);
    if (wanted == vertical) return;
    applyOrientation(wanted);
    // The grip stays under the pointer.
    const QPoint placed = wanted ? QPoint(pointer.x() - m_barSize.width() / 2, pointer.y() - kGripCentre)
                                 : QPoint(pointer.x() - kGripCentre, pointer.y() - m_barSize.height() / 2);
    m_panel->setGeometry(QRect(placed, m_barSize));
    applyShape();
}

void PresentationToolbar::dragEnded()
{
    if (!m_panel) return;
    m_isDragging = false;
    const QPoint pointer = m_environment.pointer ? m_environment.pointer() : QPoint();
    const auto screens = allowed();
    std::optional<PresentationScreen> target;
    for (const PresentationScreen& screen : screens)
        if (!target && screen.frame.contains(pointer)) target = screen;
    for (const PresentationScreen& screen : screens)
        if (!target && screen.frame.contains(m_panel->geometry().center())) target = screen;
    if (!target) target = hostScreen();
    if (!target) return;
    const auto start = m_dragStartPointer;
    m_dragStartPointer.reset();
    const bool vertical = m_model && m_model->isVertical();
    const auto edge = PresentationLayout::dockEdge(
        QPointF(pointer), start ? std::optional(QPointF(*start)) : std::nullopt, QRectF(target->visibleFrame),
        vertical ? kVerticalThreshold : kHorizontalThreshold,
        vertical ? std::nullopt
                 : std::optional(PresentationLayout::HorizontalBar{m_horizontalWidth, kGripCentre}));
    if (!edge) {
        const bool wasDocked = m_dock.has_value();
        undock();
        const QPointF clamped = PresentationLayout::clampedToolbarOrigin(
            QPointF(m_panel->pos()), QSizeF(m_panel->size()), QRectF(target->visibleFrame));
        m_panel->move(clamped.toPoint());
        if (wasDocked && m_callbacks.onDockChanged) m_callbacks.onDockChanged(std::nullopt);
        reportMoved();
        return;
    }
    const double along =
        PresentationLayout::dockAlong(QRectF(m_panel->geometry()), *edge, QRectF(target->visibleFrame));
    dockTo(*edge, along, *target);
}

void PresentationToolbar::reportMoved()
{
    if (!m_panel || !m_callbacks.onMoved) return;
    const auto host = hostScreen();
    if (!host) return;
    m_callbacks.onMoved(PresentationLayout::toolbarRelativeOrigin(
        QPointF(m_panel->pos()), QSizeF(m_panel->size()), QRectF(host->visibleFrame)));
}

void PresentationToolbar::moveTo(const PresentationScreen& screen)
{
    if (!m_panel) return;
    if (!m_dock) {
        m_panel->move(floatingOrigin(screen, m_panel->size()));
        return;
    }
    m_dockScreenID = screen.displayID;
    m_panel->setGeometry(dockedFrame(*m_dock, screen));
}

void PresentationToolbar::resetPosition()
{
    if (!m_panel) return;
    auto screen = hostScreen();
    if (!screen) {
        const auto screens = allScreens();
        if (screens.empty()) return;
        screen = screens.front();
    }
    const bool wasDocked = m_dock.has_value();
    undock();
    m_panel->move(
        PresentationLayout::defaultToolbarOrigin(QSizeF(m_panel->size()), QRectF(screen->visibleFrame))
            .toPoint());
    if (wasDocked && m_callbacks.onDockChanged) m_callbacks.onDockChanged(std::nullopt);
    reportMoved();
}

void PresentationToolbar::keepWithin(const PresentationScreen& screen)
{
    if (!m_panel) return;
    if (m_dock) {
        moveTo(screen);
        return;
    }
    m_panel->move(PresentationLayout::clampedToolbarOrigin(QPointF(m_panel->pos()), QSizeF(m_panel->size()),
                                                           QRectF(screen.visibleFrame))
                      .toPoint());
}

void PresentationToolbar::orderFront()
{
    if (m_panel && m_panel->isVisible()) m_panel->raise();
}

void PresentationToolbar::setHiddenForCapture(bool hidden)
{
    if (!m_panel) return;
    if (hidden) {
        m_panel->hide();
    } else {
        m_panel->show();
        m_panel->raise();
    }
}

} // namespace tulvo::presentationview
