#include "pinchrome/PinnedImageChromePanel.h"

#include "pinchrome/PinnedChromeWindow.h"
#include "pinchrome/PinnedImageChromeIconButton.h"

#include <QAbstractSlider>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// Whether a press at `point` of `host` belongs to a control (a chrome button or a slider) rather
// than to the empty chrome around them.
bool onControl(const QWidget& host, const QPoint& point)
{
    for (QWidget* hit = host.childAt(point); hit && hit != &host; hit = hit->parentWidget()) {
        if (qobject_cast<QAbstractSlider*>(hit)) return true;
        if (dynamic_cast<PinnedImageChromeIconButton*>(hit)) return true;
    }
    return false;
}

} // namespace

PinnedImageControlsHostingView::PinnedImageControlsHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent), m_rootView(rootView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rootView);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::OpenHandCursor);
}

void PinnedImageControlsHostingView::enterEvent(QEnterEvent* event)
{
    if (onHoverChanged) onHoverChanged(true);
    QWidget::enterEvent(event);
}

void PinnedImageControlsHostingView::leaveEvent(QEvent* event)
{
    if (onHoverChanged) onHoverChanged(false);
    QWidget::leaveEvent(event);
}

void PinnedImageControlsHostingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || onControl(*this, event->position().toPoint()) ||
        !stickerWindow) {
        QWidget::mousePressEvent(event);
        return;
    }
    activateForUserInteraction(stickerWindow);
    m_dragStartScreenLocation = event->globalPosition();
    m_dragStartWindowOrigin = stickerWindow->pos();
    if (onDragStateChanged) onDragStateChanged(true);
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void PinnedImageControlsHostingView::mouseMoveEvent(QMouseEvent* event)
{
    if (stickerWindow && m_dragStartScreenLocation && m_dragStartWindowOrigin) {
        const QPointF travel = event->globalPosition() - *m_dragStartScreenLocation;
        stickerWindow->move(*m_dragStartWindowOrigin + travel.toPoint());
        if (onPointerMoved) onPointerMoved();
        event->accept();
        return;
    }
    if (onPointerMoved) onPointerMoved();
    QWidget::mouseMoveEvent(event);
}

void PinnedImageControlsHostingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragStartScreenLocation) {
        m_dragStartScreenLocation.reset();
        m_dragStartWindowOrigin.reset();
        setCursor(Qt::OpenHandCursor);
        if (onDragStateChanged) onDragStateChanged(false);
    }
    QWidget::mouseReleaseEvent(event);
}

PinnedImageChromePanel::PinnedImageChromePanel(QWidget* rootView, bool composites)
    : m_panel(std::make_unique<QWidget>()), m_hostingView(new PinnedImageControlsHostingView(rootView)),
      m_composites(composites)
{
    PinnedChromeWindow::prepare(*m_panel, false);
    m_panel->setObjectName(QStringLiteral("pinChromePanel"));
    auto* layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hostingView);
    m_panel->setGeometry(0, 0, creationSide, creationSide);
}

PinnedImageChromePanel::~PinnedImageChromePanel()
{
    if (m_fade) m_fade->stop();
}

void PinnedImageChromePanel::setOnHoverChanged(std::function<void(bool)> handler)
{
    m_hostingView->onHoverChanged = std::move(handler);
}

void PinnedImageChromePanel::setOnPointerMoved(std::function<void()> handler)
{
    m_hostingView->onPointerMoved = std::move(handler);
}

void PinnedImageChromePanel::setOnDragStateChanged(std::function<void(bool)> handler)
{
    m_hostingView->onDragStateChanged = std::move(handler);
}

QSizeF PinnedImageChromePanel::fittingSize() const
{
    QWidget& root = m_hostingView->rootView();
    root.updateGeometry();
    if (QLayout* layout = root.layout()) layout->activate();
    return QSizeF(root.sizeHint().expandedTo(QSize(0, 0)));
}

QRectF PinnedImageChromePanel::frame() const
{
    return QRectF(m_panel->geometry());
}

void PinnedImageChromePanel::setFrame(const QRectF& frame)
{
    m_isLaidOut = true;
    const QRect target = frame.toRect();
    if (m_panel->geometry() != target) m_panel->setGeometry(target);
    if (!m_composites && !target.isEmpty()) {
        // Without a compositing manager translucency shows black: cut the window to its capsule.
        const double radius = std::min(target.width(), target.height()) / 2.0;
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target.size())), radius, radius);
        m_panel->setMask(QRegion(capsule.toFillPolygon().toPolygon()));
    }
}

bool PinnedImageChromePanel::isAttached() const
{
    return m_panel->isVisible() && m_hostingView->stickerWindow;
}

void PinnedImageChromePanel::attach(QWidget* parent)
{
    if (m_parent != parent) {
        detach();
        m_parent = parent;
        if (parent && parent->windowHandle() && m_panel->windowHandle())
            m_panel->windowHandle()->setTransientParent(parent->windowHandle());
    }
    if (!m_panel->isVisible()) {
        m_panel->show();
        if (parent && parent->windowHandle() && m_panel->windowHandle())
            m_panel->windowHandle()->setTransientParent(parent->windowHandle());
    }
    m_panel->raise();
}

void PinnedImageChromePanel::detach()
{
    if (QWindow* window = m_panel->windowHandle()) window->setTransientParent(nullptr);
    m_parent = nullptr;
}

void PinnedImageChromePanel::animateAlpha(double to, std::function<void()> completion)
{
    if (m_fade) m_fade->stop();
    auto* fade = new QVariantAnimation(m_panel.get());
    fade->setDuration(static_cast<int>(std::lround(fadeSeconds * 1000)));
    fade->setStartValue(m_panel->windowOpacity());
    fade->setEndValue(to);
    QWidget* panel = m_panel.get();
    QObject::connect(fade, &QVariantAnimation::valueChanged, panel,
                     [panel](const QVariant& value) { panel->setWindowOpacity(value.toDouble()); });
    if (completion) QObject::connect(fade, &QVariantAnimation::finished, panel, std::move(completion));
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinnedImageChromePanel::show(QWidget* parent)
{
    m_hostingView->stickerWindow = parent;
    ++m_fadeGeneration;
    if (m_fade) m_fade->stop();
    if (m_parent != parent || !m_panel->isVisible()) {
        if (!m_panel->isVisible()) m_panel->setWindowOpacity(0);
        attach(parent);
    }
    if (m_panel->windowOpacity() < 1) animateAlpha(1, {});
}

void PinnedImageChromePanel::setRevealAlpha(double alpha, QWidget* parent)
{
    m_hostingView->stickerWindow = parent;
    ++m_fadeGeneration;
    if (m_fade) m_fade->stop();
    if (alpha <= hiddenAlpha) {
        detach();
        m_panel->hide();
        return;
    }
    if (m_parent != parent || !m_panel->isVisible()) attach(parent);
    m_panel->setWindowOpacity(alpha);
}

void PinnedImageChromePanel::hide()
{
    m_hostingView->stickerWindow = nullptr;
    if (!m_panel->isVisible()) {
        if (m_fade) m_fade->stop();
        detach();
        m_panel->hide();
        return;
    }
    const int generation = ++m_fadeGeneration;
    animateAlpha(0, [this, generation] {
        // A show or reveal during the fade keeps the panel.
        if (m_fadeGeneration != generation) return;
        detach();
        m_panel->hide();
    });
}

} // namespace tulvo
