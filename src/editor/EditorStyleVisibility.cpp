// Which style controls the toolbar shows: decided by the active tool, or under the select tool by
// the kind of the primary selected element. Co-selected elements never matter.

#include "editor/AnnotationEditorController.h"

#include <algorithm>
#include <initializer_list>

namespace tulvo::editor {

namespace style_visibility {

using Case = annotation::AnnotationKind::Case;

// The eight kinds drawn with a stroke or as text, whose opacity the opacity control edits.
constexpr std::initializer_list<Case> kOpacityKinds = {Case::arrow,   Case::line,     Case::rectangle,
                                                       Case::ellipse, Case::freehand, Case::highlighter,
                                                       Case::text,    Case::stepBadge};
constexpr std::initializer_list<AnnotationTool> kOpacityTools = {
    AnnotationTool::arrow,   AnnotationTool::line,     AnnotationTool::rectangle,
    AnnotationTool::ellipse, AnnotationTool::freehand, AnnotationTool::highlighter,
    AnnotationTool::text,    AnnotationTool::stepBadge};

template <typename T> bool among(std::initializer_list<T> set, T value)
{
    return std::ranges::find(set, value) != set.end();
}

} // namespace style_visibility

bool AnnotationEditorController::supportsOpacity(AnnotationTool tool)
{
    using namespace style_visibility;
    return among(kOpacityTools, tool);
}

bool AnnotationEditorController::supportsOpacity(annotation::AnnotationKind::Case kind)
{
    using namespace style_visibility;
    return among(kOpacityKinds, kind);
}

bool AnnotationEditorController::showsFor(std::initializer_list<AnnotationTool> tools,
                                          std::initializer_list<annotation::AnnotationKind::Case> kinds) const
{
    using namespace style_visibility;
    if (m_tool != AnnotationTool::select) return among(tools, m_tool);
    const auto kind = selectedKindCase();
    return kind && among(kinds, *kind);
}

AnnotationEditorController::StyleSupport AnnotationEditorController::styleSupport() const
{
    using namespace style_visibility;
    if (m_tool != AnnotationTool::select) {
        switch (m_tool) {
        case AnnotationTool::arrow:
        case AnnotationTool::line:
        case AnnotationTool::rectangle:
        case AnnotationTool::ellipse:
        case AnnotationTool::freehand:
        case AnnotationTool::highlighter: return {.color = true, .width = true};
        case AnnotationTool::text:
        case AnnotationTool::stepBadge:
        case AnnotationTool::mosaic:
        case AnnotationTool::blur:
        case AnnotationTool::magnifier:
        case AnnotationTool::spotlight: return {.color = true, .width = false};
        default: return {.color = false, .width = false};
        }
    }
    const auto kind = selectedKindCase();
    if (!kind) return {.color = false, .width = false};
    switch (*kind) {
    case Case::arrow:
    case Case::line:
    case Case::rectangle:
    case Case::ellipse:
    case Case::freehand:
    case Case::highlighter: return {.color = true, .width = true};
    case Case::text:
    case Case::stepBadge:
    case Case::translatedText:
    case Case::mosaic:
    case Case::blur:
    case Case::magnifier:
    case Case::spotlight: return {.color = true, .width = false};
    case Case::watermark:
    case Case::image: return {.color = false, .width = false};
    }
    return {.color = false, .width = false};
}

bool AnnotationEditorController::showsColorControl() const
{
    return styleSupport().color;
}

bool AnnotationEditorController::showsWidthControl() const
{
    return styleSupport().width;
}

bool AnnotationEditorController::showsOpacityControl() const
{
    using namespace style_visibility;
    return showsFor(kOpacityTools, kOpacityKinds);
}

bool AnnotationEditorController::showsTextControls() const
{
    using namespace style_visibility;
    return showsFor({AnnotationTool::text, AnnotationTool::stepBadge}, {Case::text, Case::stepBadge});
}

bool AnnotationEditorController::showsEffectStyleControls() const
{
    using namespace style_visibility;
    return showsFor(
        {AnnotationTool::mosaic, AnnotationTool::blur, AnnotationTool::magnifier, AnnotationTool::spotlight},
        {Case::mosaic, Case::blur, Case::magnifier, Case::spotlight});
}

bool AnnotationEditorController::showsFillControl() const
{
    using namespace style_visibility;
    return showsFor({AnnotationTool::rectangle, AnnotationTool::ellipse}, {Case::rectangle, Case::ellipse});
}

bool AnnotationEditorController::showsOutlineControl() const
{
    using namespace style_visibility;
    return showsFor({AnnotationTool::arrow, AnnotationTool::line}, {Case::arrow, Case::line});
}

bool AnnotationEditorController::showsWatermarkControls() const
{
    using namespace style_visibility;
    return showsFor({AnnotationTool::watermark}, {Case::watermark});
}

bool AnnotationEditorController::showsSpotlightVeilControl() const
{
    using namespace style_visibility;
    return showsFor({AnnotationTool::spotlight}, {Case::spotlight});
}

bool AnnotationEditorController::isCensorActive() const
{
    using namespace style_visibility;
    return showsFor({AnnotationTool::mosaic, AnnotationTool::blur}, {Case::mosaic, Case::blur});
}

bool AnnotationEditorController::showsCensorKindSwitch() const
{
    return isCensorActive();
}

bool AnnotationEditorController::isBlurActive() const
{
    using namespace style_visibility;
    return showsFor({AnnotationTool::blur}, {Case::blur});
}

AnnotationTool AnnotationEditorController::activeCensorTool() const
{
    return isBlurActive() ? AnnotationTool::blur : AnnotationTool::mosaic;
}

bool AnnotationEditorController::showsLeaderDashToggle() const
{
    using namespace style_visibility;
    const auto primary = primarySelectedElement();
    if (!primary) return false;
    const Case kind = primary->kind.kind();
    return (kind == Case::text || kind == Case::stepBadge) && primary->style.leaderTip.has_value();
}

QString AnnotationEditorController::fillGlyph() const
{
    using namespace style_visibility;
    const bool ellipse = m_tool == AnnotationTool::ellipse ||
                         (m_tool == AnnotationTool::select && selectedKindCase() == Case::ellipse);
    return ellipse ? QStringLiteral("circle.fill") : QStringLiteral("square.fill");
}

} // namespace tulvo::editor
