#include "livedrawingview/LiveDrawingSurfaceWindow.h"

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlayview/KeyableOverlayPanel.h"
#include "liveoverlayview/LiveAnnotationCanvasView.h"
#include "liveoverlayview/LiveCanvasContextMenuPopup.h"
#include "localization/Localizer.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

namespace tulvo::livedrawingview {

namespace {

// Reshaping follows repaints no more often than an animation frame.
constexpr int kShapeIntervalMilliseconds = 16;

// Hands the keys typed into the window to its key taker; a key it takes goes no further.
class OwnKeyFilter final : public QObject {
public:
    OwnKeyFilter(LiveDrawingKeyTaking& keys, QObject* parent) : QObject(parent), m_keys(keys) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        return m_keys.handleOwnKey(key->key(), key->modifiers());
    }

private:
    LiveDrawingKeyTaking& m_keys;
};

} // namespace

// Fills the window with its layers; paints the picture of the desktop behind them when it has one.
class LiveDrawingSurfaceWindow::Container final : public QWidget {
public:
    explicit Container(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }

    void setBehind(QImage picture)
    {
        m_behind = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_behind.isNull()) return;
        QPainter painter(this);
        painter.drawImage(QRectF(rect()), m_behind);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        for (QObject* child : children())
            if (auto* layer = qobject_cast<QWidget*>(child))
                layer->setGeometry(QRect(QPoint(0, 0), event->size()));
    }

private:
    QImage m_behind;
};

LiveDrawingSurfaceWindow::LiveDrawingSurfaceWindow(const LiveDrawingViewContext& context, const QRect& frame,
                                                   const QString& titleKey, LiveDrawingKeyTaking* keys)
    : m_context(context)
{
    m_panel = new liveoverlayview::KeyableOverlayPanel();
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setAttribute(Qt::WA_NoSystemBackground);
    m_panel->setWindowFlag(Qt::WindowTransparentForInput, true);
    if (m_context.texts) m_panel->setWindowTitle(m_context.texts->text(titleKey));
    m_container = new Container(m_panel);
    LiveCanvasServices services;
    services.mainQueue = m_context.mainQueue;
    services.clock = m_context.clock;
    services.elementClipboard = m_context.elementClipboard;
    m_canvasView = new liveoverlayview::LiveAnnotationCanvasView(frame.size(), services, m_container);
    if (m_context.texts) {
        m_canvasView->onContextMenuRequest = [view = m_canvasView, texts = m_context.texts](QPoint point) {
            liveoverlayview::openCanvasContextMenu(view->canvas(), *view, point, *texts);
        };
    }
    if (keys) {
        auto* filter = new OwnKeyFilter(*keys, m_panel);
        m_panel->installEventFilter(filter);
        m_canvasView->installEventFilter(filter);
    }

    // Reshape after the canvas repaints.
    auto repaint = std::move(m_canvasView->canvas().onNeedsDisplay);
    m_canvasView->canvas().onNeedsDisplay =
        [this, repaint = std::move(repaint)](std::optional<annotation::Rect> dirty) {
            if (repaint) repaint(dirty);
            scheduleShape();
        };
    m_shapeTimer.setSingleShot(true);
    m_shapeTimer.setInterval(kShapeIntervalMilliseconds);
    QObject::connect(&m_shapeTimer, &QTimer::timeout, [this] { refreshShape(); });

    m_panel->setGeometry(frame);
    m_container->setGeometry(QRect(QPoint(0, 0), frame.size()));
    refreshShape();
    m_panel->show();
    m_panel->raise();
}

LiveDrawingSurfaceWindow::~LiveDrawingSurfaceWindow()
{
    close();
}

void LiveDrawingSurfaceWindow::addLayer(QWidget* layer)
{
    layer->setParent(m_container);
    layer->setGeometry(QRect(QPoint(0, 0), m_container->size()));
    layer->stackUnder(m_canvasView);
    layer->show();
    scheduleShape();
}

LiveAnnotationCanvas& LiveDrawingSurfaceWindow::canvas()
{
    return m_canvasView->canvas();
}

QRect LiveDrawingSurfaceWindow::frame() const
{
    return m_panel ? m_panel->geometry() : QRect();
}

void LiveDrawingSurfaceWindow::setFrame(const QRect& frame)
{
    if (!m_panel) return;
    m_panel->setGeometry(frame);
    m_container->setGeometry(QRect(QPoint(0, 0), frame.size()));
    scheduleShape();
}

void LiveDrawingSurfaceWindow::setIgnoresMouseEvents(bool ignores)
{
    if (!m_panel || ignores == m_ignoresMouse) return;
    m_ignoresMouse = ignores;
    if (!ignores && !m_context.composites()) {
        // The window is about to take every click and lose its shape: what the desktop shows now
        // goes behind the ink, instead of the black of undrawn pixels.
        if (m_context.grabScreen) {
            if (auto picture = m_context.grabScreen(m_panel->geometry()))
                m_container->setBehind(std::move(*picture));
        }
    } else if (ignores) {
        m_container->setBehind({});
    }
    m_panel->setMouseTransparent(ignores);
    refreshShape();
}

void LiveDrawingSurfaceWindow::setDrawingCursor(bool drawing)
{
    if (m_panel) m_panel->setCursor(drawing ? Qt::CrossCursor : Qt::ArrowCursor);
}

void LiveDrawingSurfaceWindow::setAllowsKey(bool allows)
{
    if (m_panel) m_panel->setAllowsKey(allows);
}

bool LiveDrawingSurfaceWindow::isKeyWindow() const
{
    return m_panel && m_panel->isActiveWindow();
}

void LiveDrawingSurfaceWindow::resignKeyWithoutHiding()
{
    if (m_panel) m_panel->resignKeyWithoutHiding();
}

std::optional<std::uint32_t> LiveDrawingSurfaceWindow::windowID() const
{
    if (!m_panel) return std::nullopt;
    const auto id = static_cast<std::uint64_t>(m_panel->winId());
    if (id == 0 || id > 0xffffffffu) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

void LiveDrawingSurfaceWindow::close()
{
    m_shapeTimer.stop();
    if (!m_panel) return;
    m_canvasView->canvas().onNeedsDisplay = nullptr;
    m_panel->hide();
    delete m_panel;
}

void LiveDrawingSurfaceWindow::scheduleShape()
{
    if (!m_panel || m_context.composites()) return;
    if (!m_shapeTimer.isActive()) m_shapeTimer.start();
}

QRegion LiveDrawingSurfaceWindow::paintedRegion() const
{
    QImage image(m_container->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The layers above the picture of the desktop; the container's own painting is left out.
    for (QObject* child : m_container->children())
        if (auto* layer = qobject_cast<QWidget*>(child))
            layer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void LiveDrawingSurfaceWindow::refreshShape()
{
    if (!m_panel) return;
    const bool covers = !m_ignoresMouse || (m_coverage && m_coverage->coversWindow());
    if (m_context.composites() || covers) {
        if (!m_panel->mask().isEmpty()) m_panel->clearMask();
        return;
    }
    QRegion painted = paintedRegion();
    // An empty mask would mean no shape at all: one corner pixel stands in for "nothing drawn".
    if (painted.isEmpty()) painted = QRegion(0, 0, 1, 1);
    if (painted == m_panel->mask()) return;
    m_panel->setMask(painted);
    // Qt sends the new shape with its next requests to the server; a shape that shrinks as the
    // drawing goes away may be followed by none, and would stay on the screen until something else
    // is drawn. A repaint of what remains sends it along at once.
    m_panel->update(painted.boundingRect());
}

QRegion LiveDrawingSurfaceWindow::shape() const
{
    return m_panel ? m_panel->mask() : QRegion();
}

} // namespace tulvo::livedrawingview
