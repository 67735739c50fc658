// Which style controls the toolbar shows: decided by the active tool, or under the select tool by
// the kind of the primary selected element. Co-selected elements never matter.

#include "editor/AnnotationEditorController.h"

namespace tulvo::editor {

bool AnnotationEditorController::supportsOpacity(AnnotationTool tool)
{
    return editorTool(tool).made.controls.opacity;
}

bool AnnotationEditorController::supportsOpacity(annotation::AnnotationKind::Case kind)
{
    return kindBehavior(kind).controls.opacity;
}

const KindBehavior* AnnotationEditorController::shownBehavior() const
{
    if (m_tool != AnnotationTool::select) return &editorTool(m_tool).made;
    const auto kind = selectedKindCase();
    return kind ? &kindBehavior(*kind) : nullptr;
}

bool AnnotationEditorController::showsControl(bool StyleControls::*control) const
{
    const KindBehavior* shown = shownBehavior();
    return shown && shown->controls.*control;
}

bool AnnotationEditorController::showsColorControl() const
{
    return showsControl(&StyleControls::color);
}

bool AnnotationEditorController::showsWidthControl() const
{
    return showsControl(&StyleControls::width);
}

bool AnnotationEditorController::showsOpacityControl() const
{
    return showsControl(&StyleControls::opacity);
}

bool AnnotationEditorController::showsTextControls() const
{
    return showsControl(&StyleControls::text);
}

bool AnnotationEditorController::showsEffectStyleControls() const
{
    return showsControl(&StyleControls::effect);
}

bool AnnotationEditorController::showsFillControl() const
{
    return showsControl(&StyleControls::fill);
}

bool AnnotationEditorController::showsOutlineControl() const
{
    return showsControl(&StyleControls::shapeOutline);
}

bool AnnotationEditorController::showsWatermarkControls() const
{
    return showsControl(&StyleControls::watermark);
}

bool AnnotationEditorController::showsSpotlightVeilControl() const
{
    return showsControl(&StyleControls::spotlightVeil);
}

bool AnnotationEditorController::isCensorActive() const
{
    return showsControl(&StyleControls::censor);
}

bool AnnotationEditorController::showsCensorKindSwitch() const
{
    return isCensorActive();
}

bool AnnotationEditorController::isBlurActive() const
{
    const KindBehavior* shown = shownBehavior();
    return shown && shown->intensity == EffectIntensity::blur;
}

AnnotationTool AnnotationEditorController::activeCensorTool() const
{
    return isBlurActive() ? AnnotationTool::blur : AnnotationTool::mosaic;
}

bool AnnotationEditorController::showsLeaderDashToggle() const
{
    const auto primary = primarySelectedElement();
    return primary && kindBehavior(primary->kind.kind()).hasLeader && primary->style.leaderTip.has_value();
}

QString AnnotationEditorController::fillGlyph() const
{
    const KindBehavior* shown = shownBehavior();
    return shown ? shown->fillGlyph.toString() : KindBehavior{}.fillGlyph.toString();
}

} // namespace tulvo::editor
