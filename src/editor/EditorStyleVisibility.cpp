// Which style controls the toolbar shows: decided by the active tool, or under the select tool by
// the kind of the primary selected element. Co-selected elements never matter.

#include "editor/EditorStyle.h"

#include "editor/AnnotationEditorController.h"

namespace tulvo::editor {

bool EditorStyle::supportsOpacity(AnnotationTool tool)
{
    return editorTool(tool).made.controls.opacity;
}

bool EditorStyle::supportsOpacity(annotation::AnnotationKind::Case kind)
{
    return kindBehavior(kind).controls.opacity;
}

const KindBehavior* EditorStyle::shownBehavior() const
{
    if (m_editor.m_tool != AnnotationTool::select) return &editorTool(m_editor.m_tool).made;
    const auto kind = selectedKindCase();
    return kind ? &kindBehavior(*kind) : nullptr;
}

bool EditorStyle::showsControl(bool StyleControls::*control) const
{
    const KindBehavior* shown = shownBehavior();
    return shown && shown->controls.*control;
}

bool EditorStyle::showsColorControl() const
{
    return showsControl(&StyleControls::color);
}

bool EditorStyle::showsWidthControl() const
{
    return showsControl(&StyleControls::width);
}

bool EditorStyle::showsOpacityControl() const
{
    return showsControl(&StyleControls::opacity);
}

bool EditorStyle::showsTextControls() const
{
    return showsControl(&StyleControls::text);
}

bool EditorStyle::showsEffectStyleControls() const
{
    return showsControl(&StyleControls::effect);
}

bool EditorStyle::showsFillControl() const
{
    return showsControl(&StyleControls::fill);
}

bool EditorStyle::showsOutlineControl() const
{
    return showsControl(&StyleControls::shapeOutline);
}

bool EditorStyle::showsWatermarkControls() const
{
    return showsControl(&StyleControls::watermark);
}

bool EditorStyle::showsSpotlightVeilControl() const
{
    return showsControl(&StyleControls::spotlightVeil);
}

bool EditorStyle::isCensorActive() const
{
    return showsControl(&StyleControls::censor);
}

bool EditorStyle::showsCensorKindSwitch() const
{
    return isCensorActive();
}

bool EditorStyle::isBlurActive() const
{
    const KindBehavior* shown = shownBehavior();
    return shown && shown->intensity == EffectIntensity::blur;
}

AnnotationTool EditorStyle::activeCensorTool() const
{
    return isBlurActive() ? AnnotationTool::blur : AnnotationTool::mosaic;
}

bool EditorStyle::showsLeaderDashToggle() const
{
    const auto primary = primarySelectedElement();
    return primary && kindBehavior(primary->kind.kind()).hasLeader && primary->style.leaderTip.has_value();
}

QString EditorStyle::fillGlyph() const
{
    const KindBehavior* shown = shownBehavior();
    return shown ? shown->fillGlyph.toString() : KindBehavior{}.fillGlyph.toString();
}

} // namespace tulvo::editor
