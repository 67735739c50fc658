#include "screenshotoverlay/ScreenshotOverlayView.h"

#include "core/Features.h"
#include "localization/Localizer.h"
#include "screenshotoverlay/CaptureModeShortcuts.h"
#include "screenshotoverlay/OverlayCommands.h"
#include "screenshotoverlay/RecordArmingBar.h"
#include "screenshotoverlay/RegionSelectionChrome.h"
#include "screenshotoverlay/ScreenshotHintPanelView.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace tulvo {

namespace screenshot_overlay_view_detail {

// The region's border and handles in the desktop's accent, as it is when they are drawn.
RegionChromeDrawing accentChrome(const QWidget& view)
{
    RegionChromeDrawing chrome;
    chrome.strokeBorder = [&view](QPainter& painter, const QRectF& region, double radius) {
        RegionSelectionChrome::strokeBorder(painter, region, radius,
                                            view.palette().color(QPalette::Highlight));
    };
    chrome.drawHandles = [&view](QPainter& painter, const QRectF& region,
                                 std::optional<annotation::RectHandle> highlight) {
        RegionSelectionChrome::drawHandles(painter, region, highlight,
                                           view.palette().color(QPalette::Highlight));
    };
    return chrome;
}

} // namespace screenshot_overlay_view_detail

ScreenshotOverlayView::ScreenshotOverlayView(std::unique_ptr<ScreenshotOverlayState> state,
                                             const OverlayServices& services,
                                             std::function<void(const QString&)> log)
    : QWidget(nullptr,
              Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_services(services), m_texts(services.texts),
      m_painter(screenshot_overlay_view_detail::accentChrome(*this)), m_log(std::move(log)), m_slow(m_log)
{
    // It is shown only with its picture, which covers everything.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Mode letters and the other single keys are commands here: no input method may take them.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    adopt(std::move(state));
}

ScreenshotOverlayView::~ScreenshotOverlayView()
{
    // The panel's driver goes before the state: the state must not reach it any more.
    if (m_state) m_state->setHintRefresh({});
}

void ScreenshotOverlayView::adopt(std::unique_ptr<ScreenshotOverlayState> state)
{
    if (!isIdle()) return;
    m_state = std::move(state);
    // Each session logs its own first slow draws.
    m_slow = SlowDrawLog(m_log);
    setCursor(Qt::CrossCursor);
    setGeometry(m_state->screen().frame);
    if (m_texts && m_services.mainQueue) {
        const CommandRegistry* commands = m_services.commands ? &m_services.commands->registry() : nullptr;
        m_hints = std::make_unique<HintPanelDriver>(
            m_services.mainQueue, m_services.settings,
            std::make_unique<WidgetHintPanelSurface>(*this, *m_texts, CaptureModeShortcuts::offered(commands),
                                                     commands, m_services.elements != nullptr),
            [this] { return hintFacts(); });
        // The state already gathers its asks into one per turn.
        m_state->setHintRefresh([this] { m_hints->refresh(); });
    }
    frozenChanged();
}

void ScreenshotOverlayView::retire()
{
    hide();
    if (!m_state) return;
    m_state->setHintRefresh({});
    // The panel goes before the state, which may still be reporting from inside this event: both go
    // once it is over, with everything they put on the window.
    struct Retiring final : QObject {
        std::unique_ptr<ScreenshotOverlayState> state;
        std::unique_ptr<HintPanelDriver> hints; // last: goes first
    };
    auto* retiring = new Retiring;
    retiring->state = std::move(m_state);
    retiring->hints = std::move(m_hints);
    retiring->deleteLater();
    m_retiring = retiring;
    m_painter.setFrozen({});
    m_model = {};
}

void ScreenshotOverlayView::releaseBackingStore()
{
    hide();
    // Hidden, the window draws nothing: its store keeps the smallest size there is until it is shown
    // again, when it is made the window's size for the first draw.
    if (QBackingStore* store = backingStore(); store && store->size() != QSize(1, 1))
        store->resize(QSize(1, 1));
}

void ScreenshotOverlayView::frozenChanged()
{
    if (!m_state) return;
    m_painter.setFrozen(m_state->frozen());
    m_model = paintModel();
    update();
    scheduleHintRefresh();
}

void ScreenshotOverlayView::stateChanged()
{
    if (!m_state) return;
    // What is drawn tells what to repaint.
    OverlayPaintModel next = paintModel();
    const QRegion dirty = m_painter.dirtyRegion(m_model, next);
    m_model = std::move(next);
    if (!dirty.isEmpty()) update(dirty);
    // A region being marked up asks for its resize, move and grip cursors; choosing uses the cross.
    const Qt::CursorShape shape =
        m_state->isAnnotating() ? m_state->annotatingCursor().value_or(Qt::ArrowCursor) : Qt::CrossCursor;
    if (cursor().shape() != shape) setCursor(shape);
    scheduleHintRefresh();
}

void ScreenshotOverlayView::scheduleHintRefresh()
{
    if (m_hints) m_hints->scheduleRefresh();
}

OverlayPaintModel ScreenshotOverlayView::paintModel() const
{
    const ScreenshotOverlayState& state = *m_state;
    OverlayPaintModel model;
    model.bounds = state.bounds();
    model.scale = state.scale();
    model.mode = state.mode();
    model.phase = OverlayPaintModel::Phase::drawing;
    model.frozen = state.hasFrozen();

    // Choosing a region.
    model.selection = state.liveSelection();
    model.dragging = state.isDragging();
    // During a drag the loupe stands on the drag's point, where the guides cross.
    if (model.dragging) model.dragPoint = state.loupePoint();
    if (state.isWaitingForFrozen()) model.pendingCaptureRect = state.candidate();
    model.elementMode = state.isElementModeActive();
    model.elementRect = state.elementRect();
    model.keyboardCandidate = state.keyboardCandidate();
    model.hoveredWindowRect = state.hoveredWindowRect();
    model.elementNeedsPermission = state.elementNeedsPermission();
    if (model.elementNeedsPermission) {
        const QString key = QString::fromLatin1(OverlayPaintModel::permissionNoticeTextKey);
        model.permissionNotice = m_texts ? m_texts->text(key) : key;
    }
    model.loupePoint = state.loupePoint();
    model.loupeZoom = state.loupeZoom();

    // Marking a region up: its border, handles and corner radius, the region being moved or
    // resized, the window a Ctrl-click would add and the windows that can be taken away. (The marks
    // themselves are drawn by the editor's canvas; while the region moves they come with the editor.)
    if (!state.isAnnotating()) return model;
    model.phase = OverlayPaintModel::Phase::annotating;
    model.committedSelection = state.committedSelection();
    model.pendingRegion = state.pendingRegion();
    model.regionCornerRadius = state.regionCornerRadius();
    model.hoveredRegionHandle = state.hoveredRegionHandle();
    model.activeHandle = state.activeRegionHandle();
    model.resizeGuidePoint = state.resizeGuidePoint();
    model.adjustingRadius = state.isAdjustingRadius();
    model.radiusGripHovered = state.radiusGripHovered();
    model.reselectHoverRect = state.reselectHoverRect();
    if (const CaptureComposition* composition = state.composition())
        model.compositionWindowFrames = OverlayPainter::compositionFrames(*composition);
    model.commandHeldWhileAnnotating = state.controlHeld();
    // While the region changes, the canvas is hidden and the marks are drawn here; the size label
    // stands where the badge does.
    if (const InPlaceAnnotationSession* session = state.annotationSession()) {
        model.elements = session->editor().elementsDrawing();
        model.badgeCorner = session->badgeCorner();
    }
    // A dragged handle has the loupe where its guides cross.
    model.loupePoint = model.activeHandle ? model.resizeGuidePoint : std::nullopt;
    return model;
}

HintPanelFacts ScreenshotOverlayView::hintFacts() const
{
    HintPanelFacts facts;
    // Retired: the panel, about to go, shows nothing more.
    if (!m_state) {
        facts.phase = HintPanelFacts::Phase::finished;
        return facts;
    }
    const ScreenshotOverlayState& state = *m_state;
    facts.phase = state.phase() == ScreenshotOverlayState::Phase::finished ? HintPanelFacts::Phase::finished
                                                                           : HintPanelFacts::Phase::drawing;
    facts.mode = state.mode();
    if (state.phase() == ScreenshotOverlayState::Phase::annotating) {
        facts.phase = HintPanelFacts::Phase::annotating;
        if (state.isArmed()) {
            facts.committedSelection = state.committedSelection();
            if (const RecordArmingBar* bar = state.armedBar()) facts.toolbarFrame = bar->shownFrame();
        } else if (const OverlayDelivery* delivery = state.delivery()) {
            facts.committedSelection = delivery->committedRegion();
            facts.editor = delivery->hintEditorFacts();
            if (const InPlaceAnnotationSession* session = delivery->session())
                facts.toolbarFrame = session->shownToolbarFrame();
        }
    }
    facts.overlaySize = QSizeF(size());
    // The overlay holds the keyboard by grabbing it, outside the window manager's care.
    facts.isKeyWindow = QWidget::keyboardGrabber() == this || isActiveWindow();
    facts.elementModeActive = state.isElementModeActive();
    facts.liveSelection = state.liveSelection();
    facts.keyboardCandidate = state.keyboardCandidate();
    if (state.isWaitingForFrozen()) facts.pendingCaptureRect = state.candidate();
    // The loupe shows only over a frozen picture and outside element mode.
    if (m_model.frozen && !m_model.elementMode) facts.loupePoint = state.loupePoint();
    return facts;
}

void ScreenshotOverlayView::focusInEvent(QFocusEvent* event)
{
    // QWidget's own repaints the whole window, a display's worth of pixels each time the overlay
    // takes the keyboard. Only the overlay that holds the keyboard shows hints: the panel follows.
    event->accept();
    scheduleHintRefresh();
}

void ScreenshotOverlayView::focusOutEvent(QFocusEvent* event)
{
    event->accept();
    scheduleHintRefresh();
}

void ScreenshotOverlayView::paintEvent(QPaintEvent* event)
{
    if (!m_state) return;
    QElapsedTimer timer;
    timer.start();
    {
        QPainter painter(this);
        m_painter.paint(painter, m_model, event->region());
    }
    m_slow.drawFinished(static_cast<double>(timer.nsecsElapsed()) / 1e6, m_model.frozen, event->rect());
    scheduleHintRefresh();
}

void ScreenshotOverlayView::mousePressEvent(QMouseEvent* event)
{
    // Retired: what still comes in belongs to no session.
    if (!m_state) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::RightButton) {
        m_state->rightPressed();
    } else if (event->button() == Qt::LeftButton) {
        m_state->pressed(event->position(), modifiers.testFlag(Qt::ShiftModifier),
                         modifiers.testFlag(Qt::AltModifier));
    }
    stateChanged();
}

void ScreenshotOverlayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_state) return;
    // A double click finishes a region being marked up; while choosing it is one more press.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        m_state->pressed(event->position(), modifiers.testFlag(Qt::ShiftModifier),
                         modifiers.testFlag(Qt::AltModifier), 2);
    stateChanged();
}

void ScreenshotOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_state) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->buttons().testFlag(Qt::LeftButton)) {
        m_state->dragged(event->position(), modifiers.testFlag(Qt::ShiftModifier),
                         modifiers.testFlag(Qt::AltModifier));
    } else {
        m_state->pointerMoved(event->position(), modifiers.testFlag(Qt::ControlModifier));
    }
    stateChanged();
}

void ScreenshotOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_state) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        m_state->released(event->position(), modifiers.testFlag(Qt::ShiftModifier),
                          modifiers.testFlag(Qt::AltModifier));
    stateChanged();
}

void ScreenshotOverlayView::keyPressEvent(QKeyEvent* event)
{
    if (!m_state) return;
    if (event->key() == Qt::Key_Control) {
        m_state->controlChanged(true);
        stateChanged();
        return;
    }
    const OverlayKey key{
        .key = event->key(), .modifiers = event->modifiers(), .keyCode = event->nativeScanCode()};
    if (!m_state->keyPressed(key)) {
        QWidget::keyPressEvent(event);
        return;
    }
    stateChanged();
}

void ScreenshotOverlayView::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_state) return;
    if (event->key() != Qt::Key_Control) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    m_state->controlChanged(false);
    stateChanged();
}

void ScreenshotOverlayView::wheelEvent(QWheelEvent* event)
{
    if (!m_state) return;
    // Touchpads report pixels; a mouse wheel reports eighths of a degree, 120 to a line.
    const bool precise = !event->pixelDelta().isNull();
    const double dy = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (!m_state->scrolled(dy, precise)) {
        QWidget::wheelEvent(event);
        return;
    }
    stateChanged();
}

bool ScreenshotOverlayView::event(QEvent* event)
{
    // Touchpad pinches come as native gestures where the desktop sends them (XInput 2.4).
    if (event->type() == QEvent::NativeGesture && m_state) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && m_state->pinched(gesture->value())) {
            stateChanged();
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ScreenshotOverlayView::leaveEvent(QEvent* event)
{
    if (m_state) {
        m_state->pointerLeft();
        stateChanged();
    }
    QWidget::leaveEvent(event);
}

void ScreenshotOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    frozenChanged();
    if (m_state) m_state->scheduleHintRefresh();
}

} // namespace tulvo
