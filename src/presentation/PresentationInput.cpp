#include "presentation/PresentationController.h"

#include "liveoverlay/LiveAnnotationCanvas.h"

#include <algorithm>

namespace tulvo {

void PresentationController::setMode(PresentationInputMode mode)
{
    if (!m_isActive || mode == m_mode) return;
    m_mode = mode;
    if (mode == PresentationInputMode::passthrough)
        for (PresentationSurface* surface : orderedSurfaces())
            surface->canvas().clearSelection();
    applyInteractivity();
    m_toolbarModel.setMode(mode);
    broadcast();
}

void PresentationController::toggleAnnotate()
{
    if (!m_isActive) {
        start(true);
        return;
    }
    setMode(m_mode == PresentationInputMode::passthrough ? PresentationInputMode::annotate
                                                         : PresentationInputMode::passthrough);
}

void PresentationController::applySurfaceInteractivity()
{
    if (!m_isActive) return;
    const std::vector<PresentationSurface*> surfaces = orderedSurfaces();
    const bool interactive =
        isDrawing(m_mode) || std::ranges::any_of(surfaces, [](PresentationSurface* surface) {
            return surface->canvas().isEditingText();
        });
    for (PresentationSurface* surface : surfaces) {
        surface->setAllowsKey(interactive);
        surface->applyInteractivity(interactive);
    }
}

void PresentationController::applyInteractivity()
{
    if (!m_isActive) return;
    applySurfaceInteractivity();
    // The frames follow the mode, not the text editing.
    for (auto& [displayID, frame] : m_frames)
        frame->setVisible(isDrawing(m_mode));
    if (m_toolbar) m_toolbar->orderFront();
}

void PresentationController::stopMonitors()
{
    m_keyboard.stop();
    m_drawKeyHeld = false;
    endTapWatch();
}

std::vector<LiveDrawingSurface*> PresentationController::drawingSurfaces()
{
    const std::vector<PresentationSurface*> surfaces = orderedSurfaces();
    return {surfaces.begin(), surfaces.end()};
}

void PresentationController::desktopKeyDown(std::uint16_t keyCode, std::uint64_t flags)
{
    handleKeyPress(PresentationKeyPress::fromKeyCode(keyCode, flags));
}

bool PresentationController::handleOwnKey(int key, Qt::KeyboardModifiers modifiers)
{
    return handleKeyPress(PresentationKeyPress::fromQtKey(key, modifiers));
}

bool PresentationController::handleOwnKeyPress(const PresentationKeyPress& press)
{
    return handleKeyPress(press);
}

bool PresentationController::drawKeyCountsAsHeld(std::uint64_t flags) const
{
    return LiveDrawingKeyboard::drawKeyCountsAsHeld(m_drawModifier, flags,
                                                    m_mode == PresentationInputMode::transient);
}

void PresentationController::drawModifiersChanged(std::uint64_t flags, double timestamp)
{
    if (!m_isActive) return;
    const std::uint64_t held = LiveDrawingKeyboard::deviceIndependent(flags);
    if (!m_drawModifier || m_deps.menus.isLiveMenuTracking()) return;
    const std::uint64_t draw = *m_drawModifier;
    const bool countsAsHeld = drawKeyCountsAsHeld(flags);
    const bool fullyHeld = (held & draw) == draw;
    const bool exactlyHeld = held == draw;

    if (!m_modifierDownAt && countsAsHeld && exactlyHeld) {
        beginTapWatch(timestamp);
    } else if (!fullyHeld && m_modifierDownAt) {
        const bool spoiled = m_tapSpoiled;
        const double downAt = *m_modifierDownAt;
        const PresentationInputMode modeAtDown = m_modeAtModifierDown;
        endTapWatch();
        if (!spoiled && timestamp - downAt < kTapInterval) {
            m_drawKeyHeld = false;
            // Toggled from the mode the press found: the press itself has already switched
            // passing through to drawing while held.
            setMode(modeAtDown == PresentationInputMode::passthrough ? PresentationInputMode::annotate
                                                                     : PresentationInputMode::passthrough);
            return;
        }
    }
    applyDrawKeyHeld(countsAsHeld);
}

void PresentationController::applyDrawKeyHeld(bool held)
{
    if (held == m_drawKeyHeld) return;
    m_drawKeyHeld = held;
    if (held && m_mode == PresentationInputMode::passthrough) {
        setMode(PresentationInputMode::transient);
    } else if (!held && m_mode == PresentationInputMode::transient) {
        finishGestures();
        setMode(PresentationInputMode::passthrough);
    }
}

void PresentationController::finishGestures()
{
    for (PresentationSurface* surface : orderedSurfaces()) {
        LiveAnnotationCanvas& canvas = surface->canvas();
        if (canvas.state().dragMode != LiveAnnotationCanvas::DragMode::none()) canvas.finishGesture();
    }
}

void PresentationController::beginTapWatch(double at)
{
    m_modifierDownAt = at;
    m_modeAtModifierDown = m_mode;
    m_tapSpoiled = false;
    m_tapSpoilWatch = m_deps.desktop.watchPointerPresses(
        m_lifetime.bind([this](PresentationDesktop::Press) { m_tapSpoiled = true; }));
}

void PresentationController::endTapWatch()
{
    m_modifierDownAt.reset();
    m_tapSpoiled = false;
    m_tapSpoilWatch.reset();
}

void PresentationController::contextMenuDidClose(LiveAnnotationCanvas& canvas)
{
    static_cast<void>(canvas);
    if (!m_isActive || !m_drawModifier) return;
    // Modifier changes made while the menu was open are caught up; no tap is detected here.
    applyDrawKeyHeld(drawKeyCountsAsHeld(m_deps.desktop.modifierFlags()));
}

} // namespace tulvo
