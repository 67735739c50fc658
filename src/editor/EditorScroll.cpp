#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"

#include <algorithm>

namespace tulvo::editor {

namespace scroll_step {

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
        const StyleControls& controls = kindBehavior(kind->kind()).controls;
        if (controls.watermark) {
            watermarkOpacity = opacity;
        } else if (controls.opacity) {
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
                switch (kindBehavior(target.kind.kind()).scroll) {
                case ScrollProperty::fontSize:
                    style.fontSize = scroll_step::kSelectedFontSizeRange.clamp(
                        style.fontSize + scroll_step::kFontSizeStepPoints * step);
                    shownFontSize = style.fontSize;
                    break;
                case ScrollProperty::translatedFontSize: {
                    style.fontSize = scroll_step::kTranslatedFontSizeRange.clamp(style.fontSize + step);
                    // A size the user chose survives the next translation run.
                    annotation::TranslatedBlock block = *target.kind.translatedBlock();
                    block.fontSizeLocked = true;
                    target.kind = annotation::AnnotationKind::translatedText(std::move(block));
                    break;
                }
                case ScrollProperty::lineWidth:
                    style.lineWidth = scroll_step::kLineWidthRange.clamp(style.lineWidth + step);
                    shownWidth = style.lineWidth;
                    break;
                case ScrollProperty::mosaicBlockSize:
                    style.mosaicBlockSize =
                        style_values::kMosaicBlockSizeRange.clamp(style.mosaicBlockSize + step);
                    shownBlock = style.mosaicBlockSize;
                    break;
                case ScrollProperty::blurRadius:
                    style.blurRadius = scroll_step::kBlurRadiusRange.clamp(style.blurRadius + step);
                    shownBlur = style.blurRadius;
                    break;
                case ScrollProperty::magnifierZoom:
                    style.magnifierZoom = scroll_step::kMagnifierZoomRange.clamp(
                        style.magnifierZoom.value_or(style_values::kDefaultMagnifierZoom) + step);
                    shownZoom = style.magnifierZoom;
                    break;
                case ScrollProperty::none: break;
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
    switch (editorTool(active).made.scroll) {
    case ScrollProperty::fontSize: {
        const double size =
            scroll_step::kToolFontSizeRange.clamp(textFontSize() + scroll_step::kFontSizeStepPoints * step);
        textFontSize = size;
        rememberFontSize(size);
        break;
    }
    case ScrollProperty::mosaicBlockSize:
        mosaicBlockSize = style_values::kMosaicBlockSizeRange.clamp(mosaicBlockSize() + step);
        break;
    case ScrollProperty::blurRadius:
        blurRadius = scroll_step::kBlurRadiusRange.clamp(blurRadius() + step);
        break;
    case ScrollProperty::magnifierZoom:
        magnifierZoom = scroll_step::kMagnifierZoomRange.clamp(magnifierZoom() + step);
        break;
    case ScrollProperty::lineWidth: {
        const double width = scroll_step::kLineWidthRange.clamp(lineWidth() + step);
        lineWidth = width;
        m_toolWidths[active] = width;
        break;
    }
    case ScrollProperty::translatedFontSize:
    case ScrollProperty::none: break;
    }
    persistDefaults();
}

} // namespace tulvo::editor
