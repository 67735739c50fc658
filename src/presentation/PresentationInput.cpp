#include "presentation/PresentationController.h"

#include "hotkeys/GlobalKeyboardMonitor.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlay/LiveDrawKey.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

namespace {

std::uint64_t deviceIndependent(std::uint64_t flags)
{
    return flags & PresentationKeyPress::kDeviceIndependentMask;
}

} // namespace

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
        surface->setIgnoresMouseEvents(!interactive);
        LiveAnnotationCanvas& canvas = surface->canvas();
        canvas.isDrawingEnabled = interactive;
        // A half-drawn stroke is committed, not lost.
        if (!interactive && canvas.state().dragMode != LiveAnnotationCanvas::DragMode::none())
            canvas.finishGesture();
    }
}

void PresentationController::applyInteractivity()
{
    if (!m_isActive) return;
    applySurfaceInteractivity();
    const std::vector<PresentationSurface*> surfaces = orderedSurfaces();
    const bool interactive =
        isDrawing(m_mode) || std::ranges::any_of(surfaces, [](PresentationSurface* surface) {
            return surface->canvas().isEditingText();
        });
    // The frames follow the mode, not the text editing.
    for (auto& [displayID, frame] : m_frames)
        frame->setVisible(isDrawing(m_mode));
    for (PresentationSurface* surface : surfaces) {
        surface->setAllowsKey(interactive);
        surface->setDrawingCursor(interactive);
        // Keystrokes go back to the application below.
        if (!interactive && surface->isKeyWindow()) surface->resignKeyWithoutHiding();
    }
    if (m_toolbar) m_toolbar->orderFront();
}

void PresentationController::startMonitors()
{
    if (m_flagsMonitor || m_keyMonitor) return;
    m_flagsMonitor =
        m_deps.keyboard.install(GlobalKeyboardMonitor::flagsChanged,
                                m_lifetime.bind([this](const GlobalKeyboardMonitor::Event& event) {
                                    handleFlagsChanged(event.flags, event.timestamp);
                                }));
    m_keyMonitor = m_deps.keyboard.install(
        GlobalKeyboardMonitor::keyDown, m_lifetime.bind([this](const GlobalKeyboardMonitor::Event& event) {
            handleGlobalKeyDown(PresentationKeyPress::fromKeyCode(event.keyCode, event.flags));
        }));
}

void PresentationController::stopMonitors()
{
    if (m_flagsMonitor) m_deps.keyboard.remove(*m_flagsMonitor);
    if (m_keyMonitor) m_deps.keyboard.remove(*m_keyMonitor);
    m_flagsMonitor.reset();
    m_keyMonitor.reset();
    m_drawKeyHeld = false;
    endTapWatch();
}

void PresentationController::handleGlobalKeyDown(const PresentationKeyPress& press)
{
    // The desktop-wide watcher also sees the keys typed into our own surfaces; those come through
    // handleOwnKeyPress() from the surface that has them.
    if (std::ranges::any_of(m_surfaces, [](const auto& entry) { return entry.second->isKeyWindow(); }))
        return;
    handleKeyPress(press);
}

bool PresentationController::handleOwnKeyPress(const PresentationKeyPress& press)
{
    return handleKeyPress(press);
}

bool PresentationController::drawKeyCountsAsHeld(std::uint64_t flags) const
{
    if (!m_drawModifier) return false;
    return LiveDrawKey::countsAsHeld(deviceIndependent(flags), *m_drawModifier,
                                     m_mode == PresentationInputMode::transient);
}

void PresentationController::handleFlagsChanged(std::uint64_t flags, double timestamp)
{
    if (!m_isActive) return;
    if (timestamp == m_lastFlagsTimestamp) return;
    m_lastFlagsTimestamp = timestamp;

    const std::uint64_t held = deviceIndependent(flags);
    for (PresentationSurface* surface : orderedSurfaces()) {
        LiveAnnotationCanvas& canvas = surface->canvas();
        if (canvas.state().dragMode == LiveAnnotationCanvas::DragMode::draft())
            canvas.updateDraftModifiers((held & KeyFlags::shift) != 0, (held & KeyFlags::option) != 0);
    }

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
