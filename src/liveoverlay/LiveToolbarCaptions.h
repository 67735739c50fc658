#pragma once

// What the live drawing toolbars (presentation mode's and the recording's) show on their buttons:
// a tool's hover text and the symbol of the backdrop button.

#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveTools.h"

#include <QString>

namespace tulvo {

class Localizer;

namespace LiveToolbarCaptions {

// The tool's title, its shortcut in capitals in parentheses, and after " · " the size hint for the
// drawing tools or the clear hint for the eraser (the laser gets none). Without texts, keys stand
// for their texts.
QString toolCaption(annotation::AnnotationTool tool, const Localizer* texts);
// "square.dashed" (none), "square.fill.on.square.fill" (dim), "square" (whiteboard), "square.fill"
// (blackboard).
QString backdropSymbol(LiveAnnotationBackdrop backdrop);

} // namespace LiveToolbarCaptions

} // namespace tulvo
