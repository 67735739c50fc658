#include "presentation/PresentationController.h"

#include "livedrawing/LiveDrawingCanvasKeys.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

PresentationSurface* PresentationController::surfaceWithPointer() const
{
    const std::vector<PresentationSurface*> surfaces = orderedSurfaces();
    if (surfaces.empty()) return nullptr;
    const QPoint pointer = m_deps.desktop.pointerLocation();
    const auto found = std::ranges::find_if(
        surfaces, [&pointer](PresentationSurface* surface) { return surface->frame().contains(pointer); });
    return found != surfaces.end() ? *found : surfaces.front();
}

LiveAnnotationCanvas* PresentationController::canvasWithPointer() const
{
    PresentationSurface* surface = surfaceWithPointer();
    return surface ? &surface->canvas() : nullptr;
}

bool PresentationController::handleKeyPress(const PresentationKeyPress& press)
{
    if (!m_isActive) return false;
    // Any key spoils a tap of the draw modifier under way.
    if (m_modifierDownAt) m_tapSpoiled = true;
    if (m_deps.menus.isLiveMenuTracking()) return false;
    // The keys belong to a text field that is open.
    if (std::ranges::any_of(m_surfaces,
                            [](const auto& entry) { return entry.second->canvas().isEditingText(); }))
        return false;

    if (press.keyCode == KeyCodes::escape) {
        if (m_mode == PresentationInputMode::passthrough) return false;
        LiveAnnotationCanvas* canvas = canvasWithPointer();
        if (canvas && canvas->hasSelection()) {
            for (PresentationSurface* surface : orderedSurfaces())
                surface->canvas().clearSelection();
        } else {
            setMode(PresentationInputMode::passthrough);
        }
        return true;
    }
    // In pass-through the keyboard belongs to the applications below.
    if (m_mode == PresentationInputMode::passthrough) return false;

    const std::uint64_t flags = press.flags & PresentationKeyPress::kDeviceIndependentMask;
    const bool shift = (flags & KeyFlags::shift) != 0;
    const bool command = (flags & KeyFlags::command) != 0;

    if (press.keyCode == KeyCodes::tab) {
        cycleColor(shift);
        return true;
    }

    const QString chars = press.characters.toLower();
    const bool hasChars = !chars.isEmpty();
    LiveAnnotationCanvas* canvas = canvasWithPointer();

    if (hasChars && chars == u"z" && flags == KeyFlags::command) {
        undo();
        return true;
    }
    if (hasChars && chars == u"z" && flags == (KeyFlags::command | KeyFlags::shift)) {
        redo();
        return true;
    }
    if (hasChars && chars == u"e" && flags == KeyFlags::shift) {
        if (canvas) canvas->clear();
        refreshHasInk();
        return true;
    }
    if (command && hasChars && chars == u"s") {
        saveSnapshot(!shift);
        return true;
    }
    if (canvas) {
        if (const std::optional<bool> taken = LiveDrawingCanvasKeys::handle(
                *canvas, press.keyCode, flags, press.characters, m_deps.pasteboard)) {
            refreshHasInk();
            return *taken;
        }
    }
    if (flags != 0 || !hasChars) return false;
    const QString first = chars.left(1);
    if (first == u"z") {
        toggleMagnifier();
        return true;
    }
    if (first == u"b") {
        cycleBackdrop();
        return true;
    }
    if (const auto effect = PresentationEffects::effect(first, m_deps.target)) {
        toggleEffect(*effect);
        return true;
    }
    if (const auto tool = LiveTools::tool(first, LiveTools::presentationTools)) {
        applyTool(*tool);
        return true;
    }
    return false;
}

} // namespace tulvo
