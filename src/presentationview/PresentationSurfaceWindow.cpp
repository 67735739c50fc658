#include "presentationview/PresentationSurfaceWindow.h"

#include "liveoverlayview/LiveBackdropView.h"
#include "liveoverlayview/LiveSpotlightView.h"
#include "recordingchrome/EffectsLayers.h"
#include "recordingchrome/RecordingEffectsView.h"

namespace tulvo::presentationview {

PresentationSurfaceWindow::PresentationSurfaceWindow(const PresentationViewContext& context,
                                                     const PresentationScreen& screen,
                                                     LiveDrawingKeyTaking* keys)
    : m_displayID(screen.displayID),
      m_window(context, screen.frame, QStringLiteral("present.window.surface"), keys)
{
    m_backdropView = new liveoverlayview::LiveBackdropView();
    m_spotlightView = new liveoverlayview::LiveSpotlightView();
    m_effectsView = new RecordingEffectsView(context.clock, context.mainQueue);
    for (QWidget* layer : std::initializer_list<QWidget*>{m_backdropView, m_spotlightView, m_effectsView})
        m_window.addLayer(layer);
    m_window.setCoverage(this);
    m_effects = std::make_unique<RecordingEffectsLayer>(*m_effectsView);
    m_spotlight =
        std::make_unique<LiveSpotlightLayer>(*m_spotlightView, [this] { m_window.scheduleShape(); });
    // Without a compositor the key pill and the rings are drawn solid and the shape follows each
    // change of them, animation frames included. It is taken at once, before the change is painted:
    // a shape taken a moment later than the paint left the pixels between the two black (a dark
    // ring beside a growing one, the box of a pill gone).
    m_effectsView->setTranslucent(context.composites());
    if (!context.composites())
        QObject::connect(m_effectsView, &RecordingEffectsView::drawingChanged, m_effectsView,
                         [this] { m_window.refreshShape(); });
    m_window.refreshShape();
}

PresentationSurfaceWindow::~PresentationSurfaceWindow()
{
    close();
}

QRect PresentationSurfaceWindow::frame() const
{
    return m_window.frame();
}

void PresentationSurfaceWindow::setFrame(const QRect& frame)
{
    m_window.setFrame(frame);
}

LiveAnnotationCanvas& PresentationSurfaceWindow::canvas()
{
    return m_window.canvas();
}

void PresentationSurfaceWindow::setIgnoresMouseEvents(bool ignores)
{
    m_window.setIgnoresMouseEvents(ignores);
}

void PresentationSurfaceWindow::setAllowsKey(bool allows)
{
    m_window.setAllowsKey(allows);
}

bool PresentationSurfaceWindow::isKeyWindow() const
{
    return m_window.isKeyWindow();
}

void PresentationSurfaceWindow::resignKeyWithoutHiding()
{
    m_window.resignKeyWithoutHiding();
}

void PresentationSurfaceWindow::setDrawingCursor(bool drawing)
{
    m_window.setDrawingCursor(drawing);
}

std::optional<std::uint32_t> PresentationSurfaceWindow::windowID() const
{
    return m_window.windowID();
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
    // The layers go with the window.
    if (!m_window.panel()) return;
    m_backdropView->apply(backdrop);
    m_window.refreshShape();
}

void PresentationSurfaceWindow::close()
{
    m_window.setCoverage(nullptr);
    m_window.close();
}

bool PresentationSurfaceWindow::coversWindow() const
{
    return m_backdropView->backdrop() != LiveAnnotationBackdrop::none || m_spotlightView->isWashVisible();
}

} // namespace tulvo::presentationview
