#include "recordingchrome/QtRecordingHUDPanel.h"

#include "editorview/AnnotationEditorServices.h"
#include "editorview/ToolbarContext.h"
#include "localization/Localizer.h"
#include "recordingchrome/RecordingChromeWindows.h"
#include "recordingchrome/RecordingHUDBar.h"
#include "recordingsession/RecordingHUDModel.h"
#include "settings/DesktopAppearance.h"
#include "ui/CaptureChromePanel.h"
#include "ui/DesktopCompositing.h"
#include "ui/PanelTheme.h"
#include "widgets/AnnotationTooltip.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>
#include <vector>

namespace tulvo {

using RecordingChromeGeometry::HUDSide;

// ---- The grip ----

RecordingMoveGrip::RecordingMoveGrip(std::function<QPointF()> pointer, std::function<void(QPointF)> warp,
                                     bool dark, QWidget* parent)
    : QWidget(parent), m_pointer(std::move(pointer)), m_warp(std::move(warp)), m_dark(dark)
{
    setObjectName(QStringLiteral("recordingMoveGrip"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
}

QPointF RecordingMoveGrip::screenOrigin() const
{
    return window() && window()->isVisible() ? QPointF(mapToGlobal(QPoint(0, 0))) : QPointF(0, 0);
}

void RecordingMoveGrip::followBarJump()
{
    if (!m_dragging) return;
    const QPointF target = screenOrigin() + m_dragAnchorInGrip;
    const QPointF d = target - m_pointer();
    if (std::abs(d.x()) <= kJumpTolerance && std::abs(d.y()) <= kJumpTolerance) return;
    // The offsets reported from now on continue from where the pointer lands.
    m_dragStartMouse += d;
    m_warp(target);
}

void RecordingMoveGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelTheme theme(m_dark);
    const bool lit = m_hovering || m_dragging;
    if (lit) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(plate, withOpacity(theme.fgPrimary(), m_dragging ? kDragOpacity : kHoverOpacity));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(lit ? theme.fgPrimary() : theme.fgSecondary());
    const QPointF middle = QRectF(rect()).center();
    for (const double dy : {-kDotRowSpacing, 0.0, kDotRowSpacing})
        for (const double dx : {-kDotSpacing, kDotSpacing})
            painter.drawEllipse(middle + QPointF(dx, dy), kDotDiameter / 2, kDotDiameter / 2);
}

void RecordingMoveGrip::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    update();
}

void RecordingMoveGrip::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    update();
}

void RecordingMoveGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    m_dragging = true;
    m_dragStartMouse = event->globalPosition();
    m_dragAnchorInGrip = m_dragStartMouse - screenOrigin();
    setCursor(Qt::ClosedHandCursor);
    update();
    if (onDragBegan) onDragBegan();
}

void RecordingMoveGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) return;
    event->accept();
    const QPointF offset = event->globalPosition() - m_dragStartMouse;
    if (onDrag) onDrag(QSizeF(offset.x(), offset.y()));
}

void RecordingMoveGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) return;
    event->accept();
    m_dragging = false;
    if (!rect().contains(event->position().toPoint())) m_hovering = false;
    setCursor(Qt::OpenHandCursor);
    update();
}

// ---- The window ----

// The plate: the grip and the bar on a rounded surface in the capture bars' background, see-through
// outside its corners where the desktop composites and cut to its shape elsewhere.
class QtRecordingHUDPanel::Window final : public RecordingChromePlate {
public:
    Window(const RecordingWindowsDeps& deps, std::shared_ptr<RecordingHUDModel> model,
           RecordingHUDActions actions)
        : RecordingChromePlate(deps, RecordingChromeWindows::flags() | Qt::X11BypassWindowManagerHint,
                               kCornerRadius)
    {
        setObjectName(QStringLiteral("recordingHUD"));
        widgets::AnnotationTooltip* tooltip = deps.editors ? deps.editors->toolbarContext().tooltip : nullptr;
        const bool hasGrip = static_cast<bool>(actions.onMove);
        if (hasGrip) {
            std::shared_ptr<widgets::PointerScreens> screens = deps.screens;
            auto warp =
                deps.warpPointer ? deps.warpPointer : [](QPointF to) { QCursor::setPos(to.toPoint()); };
            m_grip = new RecordingMoveGrip([screens] { return screens->pointer(); }, std::move(warp),
                                           theme().isDark(), this);
            m_grip->setToolTip(deps.texts->text(QStringLiteral("record.move.hint")));
            m_grip->onDragBegan = actions.onMoveBegan;
            m_grip->onDrag = actions.onMove;
        }
        m_leading = hasGrip ? kBarLeadingWithGrip : kBarLeading;
        m_bar = new RecordingHUDBar(std::move(model), std::move(actions), *deps.texts, tooltip,
                                    theme().isDark(), this);
        fit();
    }

    RecordingHUDBar* bar() const { return m_bar; }
    RecordingMoveGrip* grip() const { return m_grip; }

    // The plate's size for the bar's own size; true when it changed.
    bool fit()
    {
        const QSize barSize = m_bar->sizeHint();
        const QSize plate(m_leading + barSize.width() + kBarTrailing, barSize.height() + 2 * kBarVertical);
        m_bar->setGeometry(m_leading, kBarVertical, barSize.width(), barSize.height());
        if (m_grip) m_grip->move(kGripLeading, (plate.height() - RecordingMoveGrip::kHeight) / 2);
        if (size() == plate) return false;
        setFixedSize(plate);
        return true;
    }

private:
    int m_leading = kBarLeading;
    RecordingMoveGrip* m_grip = nullptr;
    RecordingHUDBar* m_bar = nullptr;
};

// ---- The panel ----

QtRecordingHUDPanel::QtRecordingHUDPanel(RecordingWindowsDeps deps) : m_deps(std::move(deps)) {}

QtRecordingHUDPanel::~QtRecordingHUDPanel()
{
    close();
}

void QtRecordingHUDPanel::show(const QRectF& region, std::shared_ptr<RecordingHUDModel> model,
                               RecordingHUDActions actions)
{
    if (m_window || !model) return;
    RecordingHUDModel* watched = model.get();
    m_window = std::make_unique<Window>(m_deps, std::move(model), std::move(actions));
    // A time that gains a digit widens the bar: the plate grows with it and is placed again.
    m_modelWatch = QObject::connect(watched, &RecordingHUDModel::changed, m_window.get(), [this] {
        if (m_window && m_window->fit()) place(m_region, m_side);
    });
    place(region, std::nullopt);
    const QPointF clear = RecordingChromeGeometry::hudOriginClearOf(
        m_deps.screens->pointer(), QPointF(m_window->pos()), QSizeF(m_window->size()), usableArea(region));
    m_window->move(clear.toPoint());
    m_window->show();
}

void QtRecordingHUDPanel::reposition(const QRectF& region)
{
    if (!m_window) return;
    const std::optional<HUDSide> before = m_side;
    place(region, m_side);
    if (m_side != before)
        if (RecordingMoveGrip* grip = m_window->grip()) grip->followBarJump();
}

void QtRecordingHUDPanel::close()
{
    if (!m_window) return;
    // The model may outlive the panel (the session holds it too): it stops reaching this panel now.
    QObject::disconnect(m_modelWatch);
    m_window->hide();
    // A button's action may close the display: the window goes once that click is handled.
    m_window.release()->deleteLater();
}

std::optional<QRectF> QtRecordingHUDPanel::frame() const
{
    if (!m_window) return std::nullopt;
    return QRectF(m_window->geometry());
}

std::optional<RecordingHUDPanel::Side> QtRecordingHUDPanel::side() const
{
    if (!m_side) return std::nullopt;
    return *m_side == HUDSide::above ? Side::above : Side::below;
}

QWidget* QtRecordingHUDPanel::window() const
{
    return m_window.get();
}

RecordingHUDBar* QtRecordingHUDPanel::bar() const
{
    return m_window ? m_window->bar() : nullptr;
}

RecordingMoveGrip* QtRecordingHUDPanel::grip() const
{
    return m_window ? m_window->grip() : nullptr;
}

QRectF QtRecordingHUDPanel::usableArea(const QRectF& region) const
{
    std::vector<RecordingChromeGeometry::ScreenArea> areas;
    for (const widgets::PointerScreens::Screen& screen : m_deps.screens->screens())
        areas.push_back({screen.frame, screen.available});
    return RecordingChromeGeometry::usableArea(region, areas);
}

void QtRecordingHUDPanel::place(const QRectF& region, std::optional<HUDSide> keeping)
{
    m_region = region;
    const RecordingChromeGeometry::HUDPlacement placement =
        RecordingChromeGeometry::hudPlacement(QSizeF(m_window->size()), region, usableArea(region), keeping);
    m_window->move(QPoint(static_cast<int>(std::lround(placement.origin.x())),
                          static_cast<int>(std::lround(placement.origin.y()))));
    m_side = placement.side;
}

} // namespace tulvo
