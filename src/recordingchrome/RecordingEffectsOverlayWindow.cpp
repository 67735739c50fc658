#include "recordingchrome/RecordingEffectsOverlayWindow.h"

#include "liveoverlayview/LiveBackdropView.h"
#include "liveoverlayview/LiveSpotlightView.h"
#include "localization/Localizer.h"
#include "recordingchrome/EffectsLayers.h"
#include "recordingchrome/RecordingEffectsView.h"
#include "ui/DesktopCompositing.h"

#include <QResizeEvent>
#include <QWidget>

namespace tulvo::recordingchrome {

namespace {

// The shape follows the drawing no more often than an animation frame.
constexpr int kEffectsShapeIntervalMilliseconds = 16;

Qt::WindowFlags overlayWindowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
           Qt::NoDropShadowWindowHint | Qt::WindowTransparentForInput;
}

} // namespace

// Keeps every layer the size of the window.
class RecordingEffectsOverlayWindow::Container final : public QWidget {
public:
    explicit Container(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        for (QObject* child : children())
            if (auto* layer = qobject_cast<QWidget*>(child))
                layer->setGeometry(QRect(QPoint(0, 0), event->size()));
    }
};

RecordingEffectsOverlayWindow::RecordingEffectsOverlayWindow(const Context& context, const QRect& frame,
                                                             RecordingCameraStage stage)
    : m_composites(!context.compositing || context.compositing->desktopComposites())
{
    m_panel = new QWidget(nullptr, overlayWindowFlags());
    // Without compositing the shaped window keeps its plain background under what it draws.
    m_panel->setAttribute(Qt::WA_TranslucentBackground, m_composites);
    m_panel->setAttribute(Qt::WA_NoSystemBackground, m_composites);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel->setAutoFillBackground(false);
    m_panel->setFocusPolicy(Qt::NoFocus);
    if (context.texts) {
        m_panel->setWindowTitle(context.texts->text(stage == RecordingCameraStage::arming
                                                        ? QStringLiteral("record.window.effectsPreview")
                                                        : QStringLiteral("record.window.effects")));
    }
    m_container = new Container(m_panel);
    m_backdropView = new liveoverlayview::LiveBackdropView(m_container);
    m_spotlightView = new liveoverlayview::LiveSpotlightView(m_container);
    m_effectsView = new RecordingEffectsView(context.clock, context.mainQueue, m_container);
    // A shaped window gets no paint where it is not yet shaped: every change of the drawing may
    // need a new shape, taken before the change is painted so that both match.
    m_effectsView->setTranslucent(m_composites);
    if (!m_composites)
        QObject::connect(m_effectsView, &RecordingEffectsView::drawingChanged, m_effectsView,
                         [this] { refreshShape(); });
    m_effects = std::make_unique<RecordingEffectsLayer>(*m_effectsView);
    m_spotlight = std::make_unique<LiveSpotlightLayer>(*m_spotlightView, [this] { scheduleShape(); });

    m_shapeTimer.setSingleShot(true);
    m_shapeTimer.setInterval(kEffectsShapeIntervalMilliseconds);
    QObject::connect(&m_shapeTimer, &QTimer::timeout, [this] { refreshShape(); });

    m_panel->setGeometry(frame);
    m_container->setGeometry(QRect(QPoint(0, 0), frame.size()));
    refreshShape();
    orderFront();
}

RecordingEffectsOverlayWindow::~RecordingEffectsOverlayWindow()
{
    m_shapeTimer.stop();
    m_panel->hide();
    delete m_panel;
}

PresentationEffectsLayer& RecordingEffectsOverlayWindow::effects()
{
    return *m_effects;
}

PresentationSpotlightLayer& RecordingEffectsOverlayWindow::spotlight()
{
    return *m_spotlight;
}

void RecordingEffectsOverlayWindow::applyBackdrop(LiveAnnotationBackdrop backdrop)
{
    m_backdropView->apply(backdrop);
    refreshShape();
}

QRect RecordingEffectsOverlayWindow::frame() const
{
    return m_panel->geometry();
}

void RecordingEffectsOverlayWindow::setFrame(const QRect& frame)
{
    m_panel->setGeometry(frame);
    m_container->setGeometry(QRect(QPoint(0, 0), frame.size()));
    refreshShape();
}

void RecordingEffectsOverlayWindow::orderFront()
{
    m_panel->show();
    m_panel->raise();
}

void RecordingEffectsOverlayWindow::orderOut()
{
    m_panel->hide();
}

std::optional<std::uint32_t> RecordingEffectsOverlayWindow::windowID() const
{
    const auto id = static_cast<std::uint64_t>(m_panel->winId());
    if (id == 0 || id > 0xffffffffu) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

QRegion RecordingEffectsOverlayWindow::shape() const
{
    return m_panel->mask();
}

QRegion RecordingEffectsOverlayWindow::drawnRegion() const
{
    return m_effectsView->drawnRegion();
}

void RecordingEffectsOverlayWindow::refreshShape()
{
    const bool covers =
        m_backdropView->backdrop() != LiveAnnotationBackdrop::none || m_spotlightView->isWashVisible();
    if (m_composites || covers) {
        if (!m_panel->mask().isEmpty()) m_panel->clearMask();
        return;
    }
    QRegion drawn = drawnRegion();
    // An empty mask would mean no shape at all: one corner pixel stands in for "nothing drawn".
    if (drawn.isEmpty()) drawn = QRegion(0, 0, 1, 1);
    const QRegion before = m_panel->mask();
    if (drawn == before) return;
    m_panel->setMask(drawn);
    // What was painted while the shape was smaller was left out of the window: paint it again.
    m_panel->update(drawn.subtracted(before));
}

void RecordingEffectsOverlayWindow::scheduleShape()
{
    if (m_composites) return;
    if (!m_shapeTimer.isActive()) m_shapeTimer.start();
}

QtRecordingEffectsOverlays::QtRecordingEffectsOverlays(RecordingEffectsOverlayWindow::Context context)
    : m_context(std::move(context))
{
}

std::unique_ptr<RecordingEffectsOverlay> QtRecordingEffectsOverlays::makeOverlay(const QRect& frame,
                                                                                 RecordingCameraStage stage)
{
    return std::make_unique<RecordingEffectsOverlayWindow>(m_context, frame, stage);
}

} // namespace tulvo::recordingchrome
