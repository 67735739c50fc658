#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"
#include "editor/WheelSizing.h"

#include <algorithm>

namespace tulvo::editor {

namespace scroll_step {

using style_values::kBlurRadiusRange;
using style_values::kMagnifierZoomRange;
using style_values::Range;

constexpr Range kLeaderWidthRange{1.5, 60};

} // namespace scroll_step

std::optional<double> AnnotationEditorController::adjustOpacity(const QUuid& id, double step)
{
    if (!elementIndex(id)) return std::nullopt;
    double opacity = 0;
    std::optional<annotation::AnnotationKind> kind;
    transientChange([&] {
        const auto index = elementIndex(id);
        if (!index) return;
        document.modify([&](AnnotationDocument& edited) {
            AnnotationElement& target = edited.elements[*index];
            target.style.opacity =
                kEditorWheel.opacity.stepped(target.style.opacity, step);
            opacity = target.style.opacity;
            kind = target.kind;
        });
    });
    if (kind) {
        const StyleControls& controls = kindBehavior(kind->kind()).controls;
        if (controls.watermark) {
            m_style.watermarkOpacity = opacity;
        } else if (controls.opacity) {
            m_style.elementOpacity = opacity;
            if (const auto tool = toolFor(*kind)) m_style.m_toolOpacity[*tool] = opacity;
        }
    }
    m_style.persistDefaults();
    notifyChange();
    return opacity;
}

void AnnotationEditorController::adjustLeaderWidth(const QUuid& id, double step)
{
    const auto target = element(id);
    if (!target || !target->style.leaderTip) return;
    if (!kindBehavior(target->kind.kind()).hasLeader) return;
    transientChange([&] {
        const auto index = elementIndex(id);
        if (!index) return;
        document.modify([&](AnnotationDocument& edited) {
            AnnotationStyle& style = edited.elements[*index].style;
            style.leaderWidth = scroll_step::kLeaderWidthRange.clamp(style.resolvedLeaderWidth() + step);
        });
    });
    notifyChange();
}

void AnnotationEditorController::adjustPrimaryProperty(double step)
{
    m_wheelSizing.stepSelection(step, false);
}

void AnnotationEditorController::adjustToolProperty(double step)
{
    const AnnotationTool active = tool();
    switch (editorTool(active).made.scroll) {
    case ScrollProperty::fontSize: {
        const double size = kEditorWheel.toolLettering.stepped(m_style.textFontSize(), step);
        m_style.textFontSize = size;
        m_style.rememberFontSize(size);
        break;
    }
    case ScrollProperty::mosaicBlockSize:
        m_style.mosaicBlockSize = style_values::kMosaicBlockSizeRange.clamp(m_style.mosaicBlockSize() + step);
        break;
    case ScrollProperty::blurRadius:
        m_style.blurRadius = scroll_step::kBlurRadiusRange.clamp(m_style.blurRadius() + step);
        break;
    case ScrollProperty::magnifierZoom:
        m_style.magnifierZoom = scroll_step::kMagnifierZoomRange.clamp(m_style.magnifierZoom() + step);
        break;
    case ScrollProperty::lineWidth: {
        const double width = kEditorWheel.toolWidth.stepped(m_style.lineWidth(), step);
        m_style.lineWidth = width;
        m_style.m_toolWidths[active] = width;
        break;
    }
    case ScrollProperty::translatedFontSize:
    case ScrollProperty::none: break;
    }
    m_style.persistDefaults();
}

} // namespace tulvo::editor
