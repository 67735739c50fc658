#include "pinimage/AnnotationEditToolbarPanel.h"

#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationToolbar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

constexpr double kContainerRadius = 10;

// The rounded dark glass the toolbar sits on.
class ToolbarContainer final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(QRectF(rect()), kContainerRadius, kContainerRadius);
    }
};

} // namespace

AnnotationEditToolbarPanel::Placement AnnotationEditToolbarPanel::placement(const QRectF& pin, QSizeF size,
                                                                            const QRectF& screen)
{
    double x = pin.center().x() - size.width() / 2;
    x = std::max(x, screen.left() + kGap);
    x = std::min(x, std::max(screen.left() + kGap, screen.right() - kGap - size.width()));
    // Under the pin when it fits, else above it, kept under the top of the free area.
    const double below = pin.bottom() + kGap;
    const bool fitsBelow = below + size.height() <= screen.bottom() - kGap;
    double y = fitsBelow ? below : std::max(pin.top() - kGap - size.height(), screen.top() + kGap);
    y = std::min(y, std::max(screen.top() + kGap, screen.bottom() - kGap - size.height()));
    return {QPoint(int(std::round(x)), int(std::round(y))), !fitsBelow};
}

QPoint AnnotationEditToolbarPanel::clamped(QPointF origin, QSizeF size, const QRectF& screen)
{
    const double x = std::clamp(origin.x(), screen.left() + kGap,
                                std::max(screen.left() + kGap, screen.right() - kGap - size.width()));
    const double y = std::clamp(origin.y(), screen.top() + kGap,
                                std::max(screen.top() + kGap, screen.bottom() - kGap - size.height()));
    return {int(std::round(x)), int(std::round(y))};
}

AnnotationEditToolbarPanel::AnnotationEditToolbarPanel(editor::AnnotationEditorController& editor,
                                                       const editorview::ToolbarContext& context,
                                                       std::function<void(AnnotationAction)> onFinish,
                                                       std::function<void()> onCancel)
    : m_editor(editor),
      m_panel(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                     Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus))
{
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* container = new ToolbarContainer(m_panel.get());
    auto* outer = new QVBoxLayout(m_panel.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(container);
    auto* inner = new QVBoxLayout(container);
    inner->setContentsMargins(5, 4, 5, 4);
    m_toolbar = new editorview::AnnotationToolbar(editor, context, container);
    inner->addWidget(m_toolbar);
    m_toolbar->onFinish = std::move(onFinish);
    m_toolbar->onCancel = std::move(onCancel);
    m_toolbar->onDrag = [this](QSizeF, bool isFirst) { dragBy(isFirst); };
    m_toolbar->onDragEnded = [this] { m_dragCursorOffset.reset(); };

    // Placed again when the tool or the selection changes (the toolbar's rows change with them).
    QObject::connect(&editor, &editor::AnnotationEditorController::published, m_panel.get(),
                     [this, tool = editor.tool(), selected = editor.selectedID.get()]() mutable {
                         if (m_editor.tool() == tool && m_editor.selectedID.get() == selected) return;
                         tool = m_editor.tool();
                         selected = m_editor.selectedID.get();
                         if (m_pinWindow) reflow();
                     });
}

AnnotationEditToolbarPanel::~AnnotationEditToolbarPanel() = default;

void AnnotationEditToolbarPanel::show(QWidget& pinWindow)
{
    m_pinWindow = &pinWindow;
    reflow();
    // Kept above the pin by the window manager, also when the pin is raised by being activated.
    m_panel->winId();
    if (QWindow* pin = pinWindow.windowHandle()) m_panel->windowHandle()->setTransientParent(pin);
    m_panel->setWindowOpacity(0);
    m_panel->show();
    m_panel->raise();
    auto* fade = new QPropertyAnimation(m_panel.get(), "windowOpacity", m_panel.get());
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(kFadeInMilliseconds);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void AnnotationEditToolbarPanel::hide()
{
    m_pinWindow = nullptr;
    m_panel->hide();
    if (QWindow* window = m_panel->windowHandle()) window->setTransientParent(nullptr);
}

void AnnotationEditToolbarPanel::reflow()
{
    if (!m_pinWindow) return;
    m_panel->adjustSize();
    const QSize hint = m_panel->sizeHint();
    const QSizeF size(std::max<double>(hint.width(), kMinimumWidth),
                      std::max<double>(hint.height(), kMinimumHeight));
    QRectF screen = kFallbackScreen;
    if (const QScreen* pinScreen = m_pinWindow->screen())
        screen = pinScreen->availableGeometry();
    else if (const QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->availableGeometry();
    if (m_isUserPositioned) {
        m_panel->setGeometry(QRect(clamped(m_panel->pos(), size, screen), size.toSize()));
        return;
    }
    const Placement placed = placement(QRectF(m_pinWindow->geometry()), size, screen);
    m_panel->setGeometry(QRect(placed.origin, size.toSize()));
    setToolbarPlacedAbove(placed.placedAbove);
}

void AnnotationEditToolbarPanel::setToolbarPlacedAbove(bool above)
{
    if (m_editor.toolbarPlacedAbove.get() != above) m_editor.toolbarPlacedAbove = above;
}

void AnnotationEditToolbarPanel::dragBy(bool isFirst)
{
    const QPoint pointer = QCursor::pos();
    if (isFirst || !m_dragCursorOffset) m_dragCursorOffset = m_panel->pos() - pointer;
    m_isUserPositioned = true;
    m_panel->move(pointer + *m_dragCursorOffset);
}

} // namespace tulvo
