#include "translationcardview/TranslationCardPanel.h"

// Before the view's header, which names these Qt classes by an elaborated type.
#include <QScrollArea>
#include <QStackedWidget>

#include "core/MainQueue.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/TranslationCardGeometry.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcardview/CardDesktop.h"
#include "translationcardview/TranslationResultView.h"
#include "ui/DesktopCompositing.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace tulvo {

namespace panel_detail {

namespace geometry = TranslationCardGeometry;

QRectF toYUpOrFallback(const std::vector<CardScreen>& screens, const QRectF& visible, const QRectF& primary)
{
    if (screens.empty()) return TranslationCardPanel::kFallbackVisibleFrame;
    return geometry::toYUp(visible, primary);
}

} // namespace panel_detail

TranslationCardPanel::TranslationCardPanel(Deps deps)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      m_model(std::move(deps.model)), m_preferences(deps.preferences), m_desktop(deps.desktop),
      m_pinchRouter(deps.pinchRouter), m_mainQueue(std::move(deps.mainQueue))
{
    m_translucent = deps.compositing != nullptr && deps.compositing->desktopComposites();
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(static_cast<int>(kMinimumWidth), static_cast<int>(kMinimumHeight));

    const std::optional<QSizeF> stored = m_preferences.cardSize();
    QSizeF size = stored.value_or(QSizeF(kDefaultWidth, kDefaultHeight));
    // A stacked card starts short and grows with its content.
    if (m_preferences.cardLayout() == TranslationCardLayout::vertical) size.setHeight(kMinimumHeight);
    m_userSized = stored.has_value();
    resize(size.toSize());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    std::unique_ptr<TranslationResultView> view = deps.makeView(*m_model);
    m_view = view.release();
    m_view->setParent(this);
    layout->addWidget(m_view);
    m_grip = new CardResizeGrip(*this, m_view);
    m_view->setResizeGrip(m_grip);
    m_view->fitToContentHeight = [this](double height) { fit(height); };
    m_view->applyLayoutChange = [this] { applyLayoutChange(); };
    m_view->beginWindowDrag = [this](QPoint globalPosition) { beginMove(globalPosition); };
}

void TranslationCardPanel::paintEvent(QPaintEvent* event)
{
    // Without compositing the corners outside the view's rounded frame are the card's colour.
    if (!m_translucent && m_view != nullptr) QPainter(this).fillRect(rect(), m_view->theme().background());
    QWidget::paintEvent(event);
}

TranslationCardPanel::~TranslationCardPanel()
{
    m_lifetime.end();
    m_moveSettle.cancel();
    stopListeningForPinch();
    // The view reads the model while it goes: delete it before the model.
    delete m_view;
    m_view = nullptr;
}

QRectF TranslationCardPanel::primaryGeometry() const
{
    const std::vector<CardScreen> screens = m_desktop.screens();
    return screens.empty() ? QRectF(kFallbackVisibleFrame) : screens.front().frame;
}

QRectF TranslationCardPanel::frameYUp() const
{
    return TranslationCardGeometry::toYUp(QRectF(geometry()), primaryGeometry());
}

void TranslationCardPanel::setFrameYUp(const QRectF& frame)
{
    setGeometry(TranslationCardGeometry::toYDown(frame, primaryGeometry()).toRect());
}

QRectF TranslationCardPanel::currentVisibleFrame() const
{
    const std::vector<CardScreen> screens = m_desktop.screens();
    if (screens.empty()) return kFallbackVisibleFrame;
    const QRectF primary = screens.front().frame;
    const QPointF centre = QRectF(geometry()).center();
    for (const CardScreen& screen : screens)
        if (screen.frame.contains(centre))
            return TranslationCardGeometry::toYUp(screen.visibleFrame, primary);
    const QPointF pointer = m_desktop.pointer();
    for (const CardScreen& screen : screens)
        if (screen.frame.contains(pointer))
            return TranslationCardGeometry::toYUp(screen.visibleFrame, primary);
    return panel_detail::toYUpOrFallback(screens, screens.front().visibleFrame, primary);
}

void TranslationCardPanel::place(const QRectF& rect, const std::vector<QRectF>& occupied)
{
    const std::vector<CardScreen> screens = m_desktop.screens();
    QRectF bounds = rect;
    if (!screens.empty()) {
        const QRectF primary = screens.front().frame;
        const CardScreen* chosen = &screens.front();
        for (const CardScreen& screen : screens) {
            const QRectF frame = TranslationCardGeometry::toYUp(screen.frame, primary);
            // A 1 x 1 rectangle at the pointer touches the screen it lies on.
            if (frame.intersects(rect) || frame.contains(rect.topLeft())) {
                chosen = &screen;
                break;
            }
        }
        bounds = TranslationCardGeometry::toYUp(chosen->visibleFrame, primary);
    }
    const QSizeF size = QSizeF(this->size());
    const QPointF origin = TranslationCardGeometry::topRight(size, bounds, occupied);
    m_placing = true;
    setFrameYUp(QRectF(origin, size));
    m_placing = false;
    const QRectF frame = frameYUp();
    m_growthLimit = frame.y() + frame.height() - currentVisibleFrame().y() - kBottomMargin;
}

void TranslationCardPanel::fit(double contentHeight)
{
    if (m_model->layout() != TranslationCardLayout::vertical || contentHeight <= 0) return;
    m_lastContentHeight = contentHeight;
    const double visibleHeight = currentVisibleFrame().height();
    const double target = TranslationCardGeometry::stackedHeight(
        contentHeight, kChromeHeight, kMinimumHeight, std::min(m_growthLimit, visibleHeight), m_userHeight);
    m_model->setContentScrolls(TranslationCardGeometry::scrolls(contentHeight, kChromeHeight, target));
    applyHeight(target);
}

void TranslationCardPanel::applyHeight(double wanted)
{
    const QRectF visible = currentVisibleFrame();
    const double height = std::max(std::min({wanted, m_growthLimit, visible.height()}), kMinimumHeight);
    const QRectF frame = frameYUp();
    if (std::abs(height - frame.height()) <= 1) return;
    // A card never shrinks while work is under way.
    const bool busy =
        m_model->phase() == TranslationResultModel::Phase::recognizing || m_model->isTranslatingAnything();
    if (frame.height() >= height && busy) return;
    setFrameYUp(
        TranslationCardGeometry::constrained(TranslationCardGeometry::keepingTop(frame, height), visible));
}

void TranslationCardPanel::applyLayoutChange()
{
    if (m_model->layout() != TranslationCardLayout::horizontal) return;
    const std::optional<QSizeF> stored = m_preferences.cardSize();
    applyHeight(stored ? stored->height() : kDefaultHeight);
}

void TranslationCardPanel::resizeFromBottomRight(QSizeF delta, const QRectF& start)
{
    m_userSized = true;
    m_userPositioned = true;
    const QRectF visible = currentVisibleFrame();
    const QRectF resized =
        TranslationCardGeometry::resized(start, delta, {kMinimumWidth, kMinimumHeight}, visible.size());
    if (m_model->layout() == TranslationCardLayout::horizontal) {
        setFrameYUp(resized);
        return;
    }
    // A stacked card is never dragged taller than its content.
    const double ceiling = std::max(
        std::min({m_growthLimit, visible.height(), m_lastContentHeight + kChromeHeight}), kMinimumHeight);
    const double height = std::max(std::min(resized.height(), ceiling), kMinimumHeight);
    m_userHeight = height;
    m_model->setContentScrolls(m_lastContentHeight + kChromeHeight > height + 1);
    const QRectF current = frameYUp();
    QRectF frame = TranslationCardGeometry::keepingTop(current, height);
    frame.setWidth(resized.width());
    setFrameYUp(frame);
}

void TranslationCardPanel::persistUserSize()
{
    const QRectF frame = frameYUp();
    double height = frame.height();
    if (m_model->layout() == TranslationCardLayout::vertical) {
        // A stacked card's height follows its content: the stored height stays.
        const std::optional<QSizeF> stored = m_preferences.cardSize();
        height = stored ? stored->height() : kDefaultHeight;
    }
    m_preferences.setCardSize(QSizeF(frame.width(), height));
}

void TranslationCardPanel::beginMove(QPoint globalPosition)
{
    m_userPositioned = true;
    m_moving = true;
    m_drag.begin(*this, globalPosition, [this] { settleAfterMove(); });
    // A press that moves nothing settles as a move that stopped does.
    if (!m_drag.isManual()) settleWhenStill();
}

void TranslationCardPanel::settleAfterMove()
{
    // The card was in use all along: it takes the keys again, and a later click elsewhere closes it.
    m_moving = false;
    activateWindow();
    const QRectF visible = currentVisibleFrame();
    const QRectF frame = frameYUp();
    const QRectF inside = TranslationCardGeometry::constrained(frame, visible);
    if (inside != frame) setFrameYUp(inside);
    m_growthLimit = inside.y() + inside.height() - visible.y() - kBottomMargin;
}

void TranslationCardPanel::startListeningForPinch()
{
    m_listeningForPinch = true;
    m_pinchRouter.registerOwner(this, [this](const QNativeGestureEvent& pinch, QWindow*) {
        if (pinch.gestureType() != Qt::ZoomNativeGesture) return false;
        if (!isVisible() || !QRectF(frameGeometry()).contains(m_desktop.pointer())) return false;
        m_model->setFontSize(m_pinch.apply(m_model->fontSize(), pinch.value()));
        return true;
    });
}

void TranslationCardPanel::stopListeningForPinch()
{
    if (!m_listeningForPinch) return;
    m_listeningForPinch = false;
    m_pinchRouter.unregisterOwner(this);
}

void TranslationCardPanel::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const double size = m_model->fontSize();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: m_model->submitSource(); return;
    case Qt::Key_Escape:
        if (onDismiss) onDismiss();
        return;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        if (!ctrl) break;
        m_model->setFontSize(TranslationCardTextSize::stepped(size, TranslationCardTextSize::keyStep));
        return;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (!ctrl) break;
        m_model->setFontSize(TranslationCardTextSize::stepped(size, -TranslationCardTextSize::keyStep));
        return;
    case Qt::Key_0:
        if (!ctrl) break;
        m_model->setFontSize(TranslationCardTextSize::defaultSize);
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void TranslationCardPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && onDeactivated) onDeactivated();
}

void TranslationCardPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A move the window manager drives ends without telling us: settle once the card is still.
    if (m_placing || !m_userPositioned || m_drag.isManual()) return;
    settleWhenStill();
}

void TranslationCardPanel::settleWhenStill()
{
    m_moveSettle.cancel();
    m_moveSettle = m_mainQueue->after(kMoveSettleSeconds, m_lifetime, [this] { settleAfterMove(); });
}

void TranslationCardPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Wheel, Ctrl+press and the moves of a manual drag reach the window before any of its widgets.
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

bool TranslationCardPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && handleWindowEvent(event)) return true;
    return QWidget::eventFilter(watched, event);
}

bool TranslationCardPanel::handleWindowEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        // Qt's X11 platform swaps a wheel's axes while Alt is held, so the vertical turn arrives on
        // x: with Alt the text-size step takes whichever axis carries the turn.
        const bool swapped = wheel->modifiers().testFlag(Qt::AltModifier);
        const auto along = [swapped](QPointF delta) {
            return swapped && delta.y() == 0 ? delta.x() : delta.y();
        };
        const double delta = wheel->pixelDelta().isNull()
                                 ? along(wheel->angleDelta().toPointF()) / 120.0 * kScrollPerNotch
                                 : along(wheel->pixelDelta().toPointF());
        m_model->scrollFontSize(delta);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || !press->modifiers().testFlag(Qt::ControlModifier))
            return false;
        beginMove(press->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        return m_drag.handleMove(*this, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    case QEvent::MouseButtonRelease: return m_drag.handleRelease();
    default: return false;
    }
}

} // namespace tulvo
