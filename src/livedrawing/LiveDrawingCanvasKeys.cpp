#include "livedrawing/LiveDrawingCanvasKeys.h"

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "platform/SyntheticEvents.h"

namespace tulvo::LiveDrawingCanvasKeys {

namespace {

constexpr std::uint16_t kForwardDeleteKeyCode = 117;

} // namespace

std::optional<bool> handle(LiveAnnotationCanvas& canvas, std::uint16_t keyCode, std::uint64_t flags,
                           const QString& characters, const editor::EditorClipboard& pasteboard)
{
    const bool shift = (flags & KeyFlags::shift) != 0;
    const bool command = (flags & KeyFlags::command) != 0;
    const QString chars = characters.toLower();
    if (command && !chars.isEmpty()) {
        if (chars == u"a") {
            canvas.selectAllElements();
            return true;
        }
        if (chars == u"d") {
            canvas.duplicateSelection();
            return true;
        }
        if (chars == u"c") return canvas.copySelection(pasteboard);
        if (chars == u"x") return canvas.cutSelection(pasteboard);
        if (chars == u"v") return canvas.pasteClipboard(pasteboard);
        if (chars == u"]" || chars == u"}" || chars == u"[" || chars == u"{") {
            canvas.changeSelectionLayer(chars == u"]" || chars == u"}", shift);
            return true;
        }
    }
    if (command || !canvas.hasSelection()) return std::nullopt;
    if (keyCode == KeyCodes::deleteBackward || keyCode == kForwardDeleteKeyCode) {
        canvas.deleteSelection();
        return true;
    }
    const double step = shift ? kNudgeShiftStep : kNudgeStep;
    switch (keyCode) {
    case KeyCodes::leftArrow: canvas.nudgeSelection(-step, 0); return true;
    case KeyCodes::rightArrow: canvas.nudgeSelection(step, 0); return true;
    // The document's y grows downwards, as the screen's does.
    case KeyCodes::downArrow: canvas.nudgeSelection(0, step); return true;
    case KeyCodes::upArrow: canvas.nudgeSelection(0, -step); return true;
    default: return std::nullopt;
    }
}

} // namespace tulvo::LiveDrawingCanvasKeys
