#include "livedrawing/LiveDrawingControls.h"

#include "core/Lifetime.h"
#include "liveoverlay/LiveContextMenu.h"

namespace tulvo {

LiveDrawingToolbarActions LiveDrawingControls::toolbarActions(const Lifetime& lifetime)
{
    return LiveDrawingToolbarActions{
        .selectTool = lifetime.bind([this](annotation::AnnotationTool tool) { selectTool(tool); }),
        .selectColor = lifetime.bind([this](const annotation::RGBAColor& color) { selectColor(color); }),
        .undo = lifetime.bind([this] { undo(); }),
        .clear = lifetime.bind([this] { clearAll(); }),
        .cycleBackdrop = lifetime.bind([this] { cycleBackdrop(); }),
    };
}

bool LiveDrawingControls::performPick(const LiveContextMenuAction& action)
{
    using Kind = LiveContextMenuAction::Kind;
    switch (action.kind()) {
    case Kind::color:
        if (const auto color = action.pickedColor()) selectColor(*color);
        return true;
    case Kind::tool:
        if (const auto tool = action.pickedTool()) selectTool(*tool);
        return true;
    case Kind::backdrop:
        if (const auto backdrop = action.pickedBackdrop()) setBackdrop(*backdrop);
        return true;
    case Kind::effect:
        if (const auto id = action.effectID()) toggleEffectItem(*id);
        return true;
    default: return false;
    }
}

} // namespace tulvo
