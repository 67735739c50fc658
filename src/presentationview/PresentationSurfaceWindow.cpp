#include "presentationview/PresentationSurfaceWindow.h"

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlayview/KeyableOverlayPanel.h"
#include "liveoverlayview/LiveAnnotationCanvasView.h"
#include "liveoverlayview/LiveBackdropView.h"
#include "liveoverlayview/LiveCanvasContextMenuPopup.h"
#include "liveoverlayview/LiveSpotlightView.h"
#include "localization/Localizer.h"
#include "presentation/PresentationKeyPress.h"
#include "recordingchrome/RecordingEffectsView.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

namespace tulvo::presentationview {

namespace {

// Reshaping follows repaints no more often than an animation frame.
constexpr int kShapeIntervalMilliseconds = 16;

} // namespace

// Fills the window with its layers; paints the picture of the display behind them when it has one.
class PresentationSurfaceWindow::Container final : public QWidget {
public:
    explicit Container(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }

    void setBehind(QImage picture)
    {
        m_behind = std::move(picture);
        update();
    }
    bool hasBehind() const { return !m_behind.isNull(); }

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

namespace {

// Hands the keys typed into a surface to presentation mode's shortcuts; a key they take goes no
// further.
class OwnKeyFilter final : public QObject {
public:
    OwnKeyFilter(PresentationKeyTaking& keys, QObject* parent) : QObject(parent), m_keys(keys) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        return m_keys.handleOwnKeyPress(PresentationKeyPress::fromQtKey(key->key(), key->modifiers()));
    }

private:
    PresentationKeyTaking& m_keys;
};

} // namespace

class PresentationSurfaceWindow::Effects final : public PresentationEffectsLayer {
public:
    explicit Effects(RecordingEffectsView& view) : m_view(view) {}
    void reset() override { m_view.reset(); }
    void setHighlight(const QColor& color) override { m_view.setHighlight(color); }
    void hideSpotlight() override { m_view.hideSpotlight(); }
    void updateSpotlight(QPointF point, bool visible) override { m_view.updateSpotlight(point, visible); }
    void ripple(QPointF point) override { m_view.ripple(point); }
    void showKeyCombo(const QString& text, bool isPlainChar) override
    {
        m_view.showKeyCombo(text, isPlainChar);
    }
    void hideKeyPill() override { m_view.hideKeyPill(); }

private:
    RecordingEffectsView& m_view;
};

class PresentationSurfaceWindow::Spotlight final : public PresentationSpotlightLayer {
public:
    Spotlight(liveoverlayview::LiveSpotlightView& view, std::function<void()> changed)
        : m_view(view), m_changed(std::move(changed))
    {
    }
    double radius() const override { return m_view.radius; }
    void setRadius(double radius) override { m_view.radius = radius; }
    bool isOn() const override { return m_view.isOn; }
    void setOn(bool on) override { m_view.isOn = on; }
    void update(QPointF point, bool visible) override
    {
        const bool wasVisible = m_view.isWashVisible();
        m_view.update(point, visible);
        if (wasVisible != m_view.isWashVisible()) m_changed();
    }
    void setNeedsLayout() override { m_view.update(); }

private:
    liveoverlayview::LiveSpotlightView& m_view;
    std::function<void()> m_changed;
};

PresentationSurfaceWindow::PresentationSurfaceWindow(const PresentationViewContext& context,
                                                     const PresentationScreen& screen,
                                                     PresentationKeyTaking* keys)
    : m_context(context), m_displayID(screen.displayID)
{
    m_panel = new liveoverlayview::KeyableOverlayPanel();
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setAttribute(Qt::WA_NoSystemBackground);
    m_panel->setWindowFlag(Qt::WindowTransparentForInput, true);
    if (m_context.texts)
        m_panel->setWindowTitle(m_context.texts->text(QStringLiteral("present.window.surface")));
    m_container = new Container(m_panel);
    m_backdropView = new liveoverlayview::LiveBackdropView(m_container);
    m_spotlightView = new liveoverlayview::LiveSpotlightView(m_container);
    m_effectsView = new RecordingEffectsView(m_context.clock, m_context.mainQueue, m_container);
    LiveCanvasServices services;
    services.mainQueue = m_context.mainQueue;
    services.clock = m_context.clock;
    services.elementClipboard = m_context.elementClipboard;
    m_canvasView = new liveoverlayview::LiveAnnotationCanvasView(screen.frame.size(), services, m_container);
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
    m_effects = std::make_unique<Effects>(*m_effectsView);
    m_spotlight = std::make_unique<Spotlight>(*m_spotlightView, [this] { scheduleShape(); });
    m_effectsView->setTranslucent(m_context.composites());
    m_effectsView->onDrawingChanged = [this] { scheduleShape(); };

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

    m_panel->setGeometry(screen.frame);
    m_container->setGeometry(QRect(QPoint(0, 0), screen.frame.size()));
    refreshShape();
    m_panel->show();
    m_panel->raise();
}

PresentationSurfaceWindow::~PresentationSurfaceWindow()
{
    close();
}

QRect PresentationSurfaceWindow::frame() const
{
    return m_panel ? m_panel->geometry() : QRect();
}

void PresentationSurfaceWindow::setFrame(const QRect& frame)
{
    if (!m_panel) return;
    m_panel->setGeometry(frame);
    m_container->setGeometry(QRect(QPoint(0, 0), frame.size()));
    scheduleShape();
}

LiveAnnotationCanvas& PresentationSurfaceWindow::canvas()
{
    return m_canvasView->canvas();
}

void PresentationSurfaceWindow::setIgnoresMouseEvents(bool ignores)
{
    if (!m_panel) return;
    if (ignores == m_ignoresMouse) return;
    m_ignoresMouse = ignores;
    if (!ignores && !m_context.composites()) {
        // The window is about to take every click and lose its shape: what the display shows now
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

void PresentationSurfaceWindow::setAllowsKey(bool allows)
{
    if (m_panel) m_panel->setAllowsKey(allows);
}

bool PresentationSurfaceWindow::isKeyWindow() const
{
    return m_panel && m_panel->isActiveWindow();
}

void PresentationSurfaceWindow::resignKeyWithoutHiding()
{
    if (m_panel) m_panel->resignKeyWithoutHiding();
}

void PresentationSurfaceWindow::setDrawingCursor(bool drawing)
{
    if (!m_panel) return;
    if (drawing)
        m_panel->setCursor(Qt::CrossCursor);
    else
        m_panel->setCursor(Qt::ArrowCursor);
}

std::optional<std::uint32_t> PresentationSurfaceWindow::windowID() const
{
    if (!m_panel) return std::nullopt;
    const auto id = static_cast<std::uint64_t>(m_panel->winId());
    if (id == 0 || id > 0xffffffffu) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

PresentationEffectsLayer& PresentationSurfaceWindow::effects()
{
    return *m_effects;
}

PresentationSpotlightLayer& PresentationSurfaceWindow::spotlight()
{
    return *m_spotlight;
}

void PresentationSurfaceWindow::applyBackdrop(LiveAnnotationBackdrop backdrop)
{
    m_backdropView->apply(backdrop);
    refreshShape();
}

void PresentationSurfaceWindow::close()
{
    m_shapeTimer.stop();
    if (!m_panel) return;
    m_canvasView->canvas().onNeedsDisplay = nullptr;
    m_panel->hide();
    delete m_panel;
}

void PresentationSurfaceWindow::scheduleShape()
{
    if (!m_panel || m_context.composites()) return;
    if (!m_shapeTimer.isActive()) m_shapeTimer.start();
}

QRegion PresentationSurfaceWindow::paintedRegion() const
{
    QImage image(m_container->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The layers above the picture of the display; the container's own painting is left out.
    for (QWidget* layer :
         std::initializer_list<QWidget*>{m_backdropView, m_spotlightView, m_effectsView, m_canvasView})
        layer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void PresentationSurfaceWindow::refreshShape()
{
    if (!m_panel) return;
    const bool covers = m_backdropView->backdrop() != LiveAnnotationBackdrop::none ||
                        m_spotlightView->isWashVisible() || !m_ignoresMouse;
    if (m_context.composites() || covers) {
        if (!m_panel->mask().isEmpty()) m_panel->clearMask();
        return;
    }
    QRegion painted = paintedRegion();
    // An empty mask would mean no shape at all: one corner pixel stands in for "nothing drawn".
    if (painted.isEmpty()) painted = QRegion(0, 0, 1, 1);
    if (painted != m_panel->mask()) m_panel->setMask(painted);
}

QRegion PresentationSurfaceWindow::shape() const
{
    return m_panel ? m_panel->mask() : QRegion();
}

} // namespace tulvo::presentationview
