#pragma once

// The editing keys every live drawing host's canvas answers the same way while drawing: Ctrl+A
// selects every element, Ctrl+D duplicates the selection, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and
// paste it through the clipboard, Ctrl+] and Ctrl+[ move it a layer up or down (with Shift to the
// top or the bottom), and with a selection Delete (either key) removes it and the arrows nudge it
// 1 pixel (10 with Shift). Main thread only.

#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

class LiveAnnotationCanvas;
namespace editor {
class EditorClipboard;
}

namespace LiveDrawingCanvasKeys {

// Arrow-key nudges.
inline constexpr double kNudgeStep = 1;
inline constexpr double kNudgeShiftStep = 10;

// A key in the stored key-code vocabulary (its code, its KeyFlags and the characters it types) on
// `canvas`: none when it is not one of these keys, else whether it was taken (a copy, cut or paste
// with nothing to copy or paste is not).
std::optional<bool> handle(LiveAnnotationCanvas& canvas, std::uint16_t keyCode, std::uint64_t flags,
                           const QString& characters, const editor::EditorClipboard& pasteboard);

} // namespace LiveDrawingCanvasKeys

} // namespace tulvo
