#include "presentation/PresentationController.h"

#include "core/MainQueue.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "presentation/PresentationPreferences.h"

#include <algorithm>

namespace tulvo {

void PresentationController::selectTool(annotation::AnnotationTool tool)
{
    applyTool(tool);
    if (m_mode == PresentationInputMode::passthrough) setMode(PresentationInputMode::annotate);
}

void PresentationController::applyTool(annotation::AnnotationTool tool)
{
    m_toolbarModel.setTool(tool);
    for (PresentationSurface* surface : orderedSurfaces())
        surface->canvas().tool = tool;

    // Only a choice that stays 0.3 s is remembered, so a quick run of choices keeps the last one.
    m_toolMemory.chose(tool, *m_deps.mainQueue, m_lifetime, [this](annotation::AnnotationTool remembered) {
        // Presentation mode never starts with the eraser.
        if (remembered != annotation::AnnotationTool::eraser)
            PresentationPreferences::setLastTool(m_deps.settings, remembered);
    });
}

void PresentationController::selectColor(const annotation::RGBAColor& color)
{
    m_toolbarModel.setColor(color);
    PresentationPreferences::setLastColor(m_deps.settings, color);
    for (PresentationSurface* surface : orderedSurfaces())
        surface->canvas().setColor(color);
}

void PresentationController::cycleColor(bool backward)
{
    selectColor(LiveAnnotationToolbarModel::cycledColor(m_toolbarModel.color(), backward));
}

void PresentationController::setBackdrop(LiveAnnotationBackdrop backdrop)
{
    PresentationPreferences::setBackdrop(m_deps.settings, backdrop);
    m_toolbarModel.setBackdrop(backdrop);
    for (PresentationSurface* surface : orderedSurfaces())
        surface->applyBackdrop(backdrop);
}

void PresentationController::cycleBackdrop()
{
    // none → whiteboard → blackboard → none; the cycle leaves dim out.
    switch (m_toolbarModel.backdrop()) {
    case LiveAnnotationBackdrop::none:
    case LiveAnnotationBackdrop::dim: setBackdrop(LiveAnnotationBackdrop::whiteboard); return;
    case LiveAnnotationBackdrop::whiteboard: setBackdrop(LiveAnnotationBackdrop::blackboard); return;
    case LiveAnnotationBackdrop::blackboard: setBackdrop(LiveAnnotationBackdrop::none); return;
    }
}

void PresentationController::setMagnifier(bool on, bool persist)
{
    if (persist) PresentationPreferences::setMagnifierEnabled(m_deps.settings, on);
    m_toolbarModel.setMagnifier(on);
    if (on) {
        if (m_magnifier) return;
        m_magnifier = m_deps.windows.makeMagnifier(PresentationPreferences::magnifierZoom(preferences()));
        m_magnifier->start();
    } else if (m_magnifier) {
        m_magnifier->stop();
        m_magnifier.reset();
    }
    broadcast();
}

void PresentationController::toggleMagnifier()
{
    setMagnifier(!m_magnifier, true);
}

void PresentationController::toggleEffect(PresentationEffect effect)
{
    const std::vector<PresentationEffect> offered = PresentationEffects::offered(m_deps.target);
    if (std::ranges::find(offered, effect) == offered.end()) return;
    const std::map<PresentationEffect, bool> options = effectOptions();
    const auto current = options.find(effect);
    const bool on = !(current != options.end() && current->second);
    PresentationPreferences::setEffect(m_deps.settings, effect, on);
    effects().refresh();
    refreshEffectsOn();
}

void PresentationController::toggleEffectItem(int tag)
{
    if (const auto effect = PresentationEffects::effectWithTag(tag, m_deps.target)) toggleEffect(*effect);
}

void PresentationController::undo()
{
    if (LiveAnnotationCanvas* canvas = canvasWithPointer()) canvas->undo();
    refreshHasInk();
}

void PresentationController::redo()
{
    if (LiveAnnotationCanvas* canvas = canvasWithPointer()) canvas->redo();
    refreshHasInk();
}

void PresentationController::clearAll()
{
    for (PresentationSurface* surface : orderedSurfaces())
        surface->canvas().clear();
    // After a clear the eraser is never kept.
    applyTool(m_toolMemory.toolAfterClear());
    refreshHasInk();
}

} // namespace tulvo
