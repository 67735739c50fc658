#include "presentationview/PresentationMagnifier.h"

#include "localization/Localizer.h"
#include "presentation/PresentationLayout.h"
#include "presentationview/PresentationWindowFlags.h"

#include "core/MainQueue.h"
#include "recordingtypes/ScreenFrameSource.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tulvo::presentationview {

PresentationMagnifierView::PresentationMagnifierView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PresentationMagnifierView::setImage(QImage image)
{
    m_image = std::move(image);
    update();
}

void PresentationMagnifierView::paintLens(QPainter& painter, const QRectF& bounds, const QImage& image,
                                          QColor background)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF oval = bounds.adjusted(kOvalInset, kOvalInset, -kOvalInset, -kOvalInset);
    QPainterPath clip;
    clip.addEllipse(oval);
    painter.save();
    painter.setClipPath(clip);
    if (image.isNull()) {
        painter.fillRect(bounds, background);
    } else {
        painter.fillRect(bounds, Qt::black);
        painter.drawImage(bounds, image);
    }
    painter.restore();
    QColor rim(Qt::white);
    rim.setAlphaF(static_cast<float>(kRimOpacity));
    painter.setPen(QPen(rim, kRimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(oval);
}

void PresentationMagnifierView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLens(painter, QRectF(rect()), m_image, palette().color(QPalette::Window));
}

// One stream of one display, and the newest frame it has read that the main thread has not taken.
struct PresentationMagnifier::Reading {
    struct Slot {
        std::mutex mutex;
        QImage frame;
        bool pending = false;
    };
    std::uint32_t displayID = 0;
    QSize outputPixels;
    std::shared_ptr<Slot> slot = std::make_shared<Slot>();
    // Declared last: destroying it stops the stream before the slot goes.
    std::unique_ptr<ScreenFrameStream> stream;
};

double PresentationMagnifier::sourceSide(double zoom)
{
    return kLensSide / std::max(1.0, zoom);
}

double PresentationMagnifier::gap(double zoom)
{
    return PresentationLayout::magnifierGap(sourceSide(zoom));
}

namespace {

const LensScreen* screenHolding(QPointF point, const std::vector<LensScreen>& screens)
{
    for (const LensScreen& screen : screens)
        if (screen.frame.contains(point)) return &screen;
    return nullptr;
}

// Frames of a stream are even in both directions.
int evenPixels(double pixels)
{
    return std::max(2, static_cast<int>(std::lround(pixels / 2)) * 2);
}

} // namespace

QPointF PresentationMagnifier::origin(QPointF pointer, QSizeF size, double zoom,
                                      const std::vector<LensScreen>& screens)
{
    const LensScreen* screen = screenHolding(pointer, screens);
    if (!screen && !screens.empty()) screen = &screens.front();
    const QRectF area = screen ? screen->available : QRectF(QPointF(0, 0), size);
    return PresentationLayout::magnifierOrigin(pointer, size, gap(zoom), area);
}

QRectF PresentationMagnifier::sourceRect(QPointF pointer, double zoom, const LensScreen& screen)
{
    const double side = sourceSide(zoom);
    const QRectF display(QPointF(0, 0), screen.frame.size());
    QPointF topLeft = pointer - screen.frame.topLeft() - QPointF(side / 2, side / 2);
    // The display holds no pixels beyond its edges: the square moves inside it.
    topLeft.setX(std::clamp(topLeft.x(), 0.0, std::max(0.0, display.width() - side)));
    topLeft.setY(std::clamp(topLeft.y(), 0.0, std::max(0.0, display.height() - side)));
    return {topLeft, QSizeF(std::min(side, display.width()), std::min(side, display.height()))};
}

PresentationMagnifier::PresentationMagnifier(PresentationViewContext context, Environment environment)
    : m_context(std::move(context)), m_environment(std::move(environment))
{
    m_timer.setInterval(kTickMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

PresentationMagnifier::~PresentationMagnifier()
{
    stop();
    m_lifetime.end();
}

void PresentationMagnifier::start()
{
    if (m_panel) return;
    auto* panel = new QWidget(nullptr, chromeWindowFlags() | Qt::WindowTransparentForInput |
                                           Qt::X11BypassWindowManagerHint);
    prepareOverlayWindow(*panel);
    if (m_context.texts)
        panel->setWindowTitle(m_context.texts->text(QStringLiteral("present.window.magnifier")));
    m_view = new PresentationMagnifierView(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    const QSizeF size(kLensSide, kLensSide);
    m_lastPointer = m_environment.pointer ? m_environment.pointer() : QPointF();
    const auto screens = m_environment.screens ? m_environment.screens() : std::vector<LensScreen>{};
    panel->setGeometry(QRectF(origin(m_lastPointer, size, m_zoom, screens), size).toRect());
    m_panel = panel;
    applyShape();
    panel->show();
    panel->raise();
    m_retryIn = 0;
    m_timer.start();
    tick();
}

void PresentationMagnifier::stop()
{
    m_timer.stop();
    // Stops the stream: no frame is read after this, and one on its way finds a newer generation.
    m_reading.reset();
    ++m_generation;
    if (m_panel) {
        m_panel->hide();
        delete m_panel;
    }
    m_view = nullptr;
}

void PresentationMagnifier::reseat()
{
    m_reading.reset();
    ++m_generation;
    m_retryIn = 0;
    if (!m_panel) return;
    const auto screens = m_environment.screens ? m_environment.screens() : std::vector<LensScreen>{};
    m_panel->move(origin(m_lastPointer, QSizeF(m_panel->size()), m_zoom, screens).toPoint());
}

std::optional<std::uint32_t> PresentationMagnifier::windowID() const
{
    if (!m_panel) return std::nullopt;
    const auto id = static_cast<std::uint64_t>(m_panel->winId());
    if (id == 0 || id > 0xffffffffu) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

void PresentationMagnifier::applyShape()
{
    // Without a compositing manager the corners outside the circle would be the window's own pixels.
    if (m_context.composites()) {
        m_panel->clearMask();
        return;
    }
    m_panel->setMask(QRegion(m_panel->rect(), QRegion::Ellipse));
}

void PresentationMagnifier::tick()
{
    if (!m_panel) return;
    const QPointF pointer = m_environment.pointer ? m_environment.pointer() : m_lastPointer;
    m_lastPointer = pointer;
    const auto screens = m_environment.screens ? m_environment.screens() : std::vector<LensScreen>{};
    m_panel->move(origin(pointer, QSizeF(m_panel->size()), m_zoom, screens).toPoint());

    const LensScreen* screen = screenHolding(pointer, screens);
    if (!screen && !screens.empty()) screen = &screens.front();
    if (!screen || !m_context.frames || !m_context.mainQueue) return;
    const QRectF source = sourceRect(pointer, m_zoom, *screen);
    const QSize output(evenPixels(source.width() * screen->scale),
                       evenPixels(source.height() * screen->scale));

    if (m_reading && m_reading->displayID == screen->displayID && m_reading->outputPixels == output) {
        m_reading->stream->setSourceRect(source);
        return;
    }
    // Another display or another zoom: a stream of its own.
    m_reading.reset();
    if (m_retryIn > 0) {
        --m_retryIn;
        return;
    }
    auto reading = std::make_unique<Reading>();
    reading->displayID = screen->displayID;
    reading->outputPixels = output;
    const std::uint64_t generation = ++m_generation;
    const auto take = m_lifetime.bind([this, slot = reading->slot, generation] {
        QImage frame;
        {
            const std::scoped_lock lock(slot->mutex);
            frame = std::move(slot->frame);
            slot->pending = false;
        }
        deliver(std::move(frame), generation);
    });
    ScreenCaptureTarget target;
    target.kind = ScreenCaptureTarget::Kind::display;
    target.id = screen->displayID;
    target.displayID = screen->displayID;
    target.scale = screen->scale;
    target.sourceRect = source;
    ScreenStreamConfiguration configuration;
    configuration.outputPixels = output;
    configuration.framesPerSecond = kFramesPerSecond;
    configuration.showsCursor = false;
    auto onFrame = [slot = reading->slot, queue = m_context.mainQueue, take](VideoSample sample) {
        const std::scoped_lock lock(slot->mutex);
        slot->frame = std::move(sample.frame);
        if (slot->pending) return;
        slot->pending = true;
        queue->async(take);
    };
    // A stream that ends by itself (its display went away) is dropped; a later tick starts another.
    auto ended = m_lifetime.bind([this, generation] {
        if (generation != m_generation) return;
        m_reading.reset();
        ++m_generation;
        m_retryIn = kRetryTicks;
    });
    auto onStopped = [queue = m_context.mainQueue, ended](const QString&) { queue->async(ended); };
    auto started = m_context.frames->start(target, configuration, std::move(onFrame), std::move(onStopped));
    if (!started) {
        m_retryIn = kRetryTicks;
        return;
    }
    reading->stream = std::move(*started);
    m_reading = std::move(reading);
}

void PresentationMagnifier::deliver(QImage frame, std::uint64_t generation)
{
    // A frame of a stopped or replaced reading, or none: the lens keeps its picture.
    if (generation != m_generation || !m_view || frame.isNull()) return;
    m_view->setImage(std::move(frame));
}

} // namespace tulvo::presentationview
