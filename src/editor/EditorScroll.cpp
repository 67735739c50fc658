#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"

#include <algorithm>

namespace tulvo::editor {

namespace scroll_step {

using Case = annotation::AnnotationKind::Case;

using style_values::kBlurRadiusRange;
using style_values::kLineWidthRange;
using style_values::kMagnifierZoomRange;
using style_values::kOpacityRange;
using style_values::kToolFontSizeRange;
using style_values::Range;

// One wheel step changes an element's opacity by this much.
constexpr double kOpacityStep = 0.03;
constexpr Range kLeaderWidthRange{1.5, 60};

// Sizes of selected elements. Selected text-like elements may go below what a tool or an open field
// offers, translated blocks further still.
constexpr Range kSelectedFontSizeRange{8, 200};
constexpr Range kTranslatedFontSizeRange{6, 200};
constexpr double kFontSizeStepPoints = 2;

bool isStrokeKind(Case kind)
{
    switch (kind) {
    case Case::arrow:
    case Case::line:
    case Case::rectangle:
    case Case::ellipse:
    case Case::freehand:
    case Case::highlighter: return true;
    default: return false;
    }
}

bool isStrokeTool(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter: return true;
    default: return false;
    }
}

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
                scroll_step::kOpacityRange.clamp(target.style.opacity + scroll_step::kOpacityStep * step);
            opacity = target.style.opacity;
            kind = target.kind;
        });
    });
    if (kind) {
        if (kind->kind() == scroll_step::Case::watermark) {
            watermarkOpacity = opacity;
        } else if (scroll_step::isStrokeKind(kind->kind()) || kind->kind() == scroll_step::Case::text ||
                   kind->kind() == scroll_step::Case::stepBadge) {
            elementOpacity = opacity;
            if (const auto tool = toolFor(*kind)) m_toolOpacity[*tool] = opacity;
        }
    }
    persistDefaults();
    notifyChange();
    return opacity;
}

void AnnotationEditorController::adjustLeaderWidth(const QUuid& id, double step)
{
    const auto target = element(id);
    if (!target || !target->style.leaderTip) return;
    if (target->kind.kind() != scroll_step::Case::text && target->kind.kind() != scroll_step::Case::stepBadge)
        return;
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
    std::vector<QUuid> ids = allSelectedIDs();
    std::erase_if(ids, [&](const QUuid& id) { return !elementIndex(id).has_value(); });
    if (ids.empty()) return;
    transientChange([&] {
        for (const QUuid& id : ids) {
            const auto index = elementIndex(id);
            if (!index) continue;
            std::optional<double> shownFontSize, shownWidth, shownBlock, shownBlur, shownZoom;
            document.modify([&](AnnotationDocument& edited) {
                AnnotationElement& target = edited.elements[*index];
                AnnotationStyle& style = target.style;
                switch (target.kind.kind()) {
                case scroll_step::Case::text:
                case scroll_step::Case::stepBadge:
                case scroll_step::Case::watermark:
                    style.fontSize = scroll_step::kSelectedFontSizeRange.clamp(
                        style.fontSize + scroll_step::kFontSizeStepPoints * step);
                    shownFontSize = style.fontSize;
                    break;
                case scroll_step::Case::translatedText: {
                    style.fontSize = scroll_step::kTranslatedFontSizeRange.clamp(style.fontSize + step);
                    // A size the user chose survives the next translation run.
                    annotation::TranslatedBlock block = *target.kind.translatedBlock();
                    block.fontSizeLocked = true;
                    target.kind = annotation::AnnotationKind::translatedText(std::move(block));
                    break;
                }
                case scroll_step::Case::arrow:
                case scroll_step::Case::line:
                case scroll_step::Case::rectangle:
                case scroll_step::Case::ellipse:
                case scroll_step::Case::freehand:
                case scroll_step::Case::highlighter:
                    style.lineWidth = scroll_step::kLineWidthRange.clamp(style.lineWidth + step);
                    shownWidth = style.lineWidth;
                    break;
                case scroll_step::Case::mosaic:
                    style.mosaicBlockSize =
                        style_values::kMosaicBlockSizeRange.clamp(style.mosaicBlockSize + step);
                    shownBlock = style.mosaicBlockSize;
                    break;
                case scroll_step::Case::blur:
                    style.blurRadius = scroll_step::kBlurRadiusRange.clamp(style.blurRadius + step);
                    shownBlur = style.blurRadius;
                    break;
                case scroll_step::Case::magnifier:
                    style.magnifierZoom = scroll_step::kMagnifierZoomRange.clamp(
                        style.magnifierZoom.value_or(style_values::kDefaultMagnifierZoom) + step);
                    shownZoom = style.magnifierZoom;
                    break;
                case scroll_step::Case::image:
                case scroll_step::Case::spotlight: break;
                }
            });
            if (shownFontSize) textFontSize = *shownFontSize;
            if (shownWidth) lineWidth = *shownWidth;
            if (shownBlock) mosaicBlockSize = *shownBlock;
            if (shownBlur) blurRadius = *shownBlur;
            if (shownZoom) magnifierZoom = *shownZoom;
        }
    });
    notifyChange();
    persistDefaults();
}

void AnnotationEditorController::adjustToolProperty(double step)
{
    const AnnotationTool active = tool();
    switch (active) {
    case AnnotationTool::text:
    case AnnotationTool::stepBadge:
    case AnnotationTool::watermark: {
        const double size =
            scroll_step::kToolFontSizeRange.clamp(textFontSize() + scroll_step::kFontSizeStepPoints * step);
        textFontSize = size;
        rememberFontSize(size);
        break;
    }
    case AnnotationTool::mosaic:
        mosaicBlockSize = style_values::kMosaicBlockSizeRange.clamp(mosaicBlockSize() + step);
        break;
    case AnnotationTool::blur: blurRadius = scroll_step::kBlurRadiusRange.clamp(blurRadius() + step); break;
    case AnnotationTool::magnifier:
        magnifierZoom = scroll_step::kMagnifierZoomRange.clamp(magnifierZoom() + step);
        break;
    default:
        if (scroll_step::isStrokeTool(active)) {
            const double width = scroll_step::kLineWidthRange.clamp(lineWidth() + step);
            lineWidth = width;
            m_toolWidths[active] = width;
        }
        break;
    }
    persistDefaults();
}

} // namespace tulvo::editor
