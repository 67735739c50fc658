#include "presentation/PresentationController.h"

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

namespace {

constexpr std::uint16_t kForwardDeleteKeyCode = 117;
constexpr double kNudgeStep = 1;
constexpr double kShiftNudgeStep = 10;

} // namespace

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
    if (command && hasChars) {
        if (chars == u"s") {
            saveSnapshot(!shift);
            return true;
        }
        if (chars == u"a") {
            if (canvas) canvas->selectAllElements();
            return true;
        }
        if (chars == u"d") {
            if (canvas) canvas->duplicateSelection();
            return true;
        }
        if (chars == u"c") return canvas && canvas->copySelection(m_deps.pasteboard);
        if (chars == u"x") {
            if (!canvas || !canvas->cutSelection(m_deps.pasteboard)) return false;
            refreshHasInk();
            return true;
        }
        if (chars == u"v") {
            if (!canvas || !canvas->pasteClipboard(m_deps.pasteboard)) return false;
            refreshHasInk();
            return true;
        }
        if (chars == u"]" || chars == u"}") {
            if (canvas) canvas->changeSelectionLayer(true, shift);
            return true;
        }
        if (chars == u"[" || chars == u"{") {
            if (canvas) canvas->changeSelectionLayer(false, shift);
            return true;
        }
    }
    if (canvas && canvas->hasSelection() && !command) {
        if (press.keyCode == KeyCodes::deleteBackward || press.keyCode == kForwardDeleteKeyCode) {
            canvas->deleteSelection();
            refreshHasInk();
            return true;
        }
        const double step = shift ? kShiftNudgeStep : kNudgeStep;
        switch (press.keyCode) {
        case KeyCodes::leftArrow: canvas->nudgeSelection(-step, 0); return true;
        case KeyCodes::rightArrow: canvas->nudgeSelection(step, 0); return true;
        case KeyCodes::downArrow: canvas->nudgeSelection(0, step); return true;
        case KeyCodes::upArrow: canvas->nudgeSelection(0, -step); return true;
        default: break;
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
