#include "editor/WheelSizing.h"

#include "editor/EditingHost.h"
#include "editor/EditorStyle.h"
#include "editor/EditorTool.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tulvo::editor {

namespace {

using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::AnnotationStyle;

// Translated blocks may go further below a tool's sizes than other text-like elements.
constexpr style_values::Range kTranslatedFontSizeRange{6, 200};

ScrollProperty steppedProperty(WheelSizing::Rules::Property rule, AnnotationKind::Case kind)
{
    switch (rule) {
    case WheelSizing::Rules::Property::ofKind: return kindBehavior(kind).scroll;
    case WheelSizing::Rules::Property::fontSizeElseLineWidth:
        return kind == AnnotationKind::Case::text ? ScrollProperty::fontSize : ScrollProperty::lineWidth;
    }
    return ScrollProperty::none;
}

} // namespace

bool WheelSizing::stepSelection(double notches, bool ctrl)
{
    std::vector<QUuid> ids = m_host.selectedIDs();
    std::erase_if(ids, [&](const QUuid& id) { return !m_host.elementIndex(id).has_value(); });
    if (ids.empty()) return false;
    if (notches == 0) return true;
    const bool opacity = ctrl && m_rules.ctrlStepsOpacity;
    const WheelSizes& sizes = m_rules.sizes;
    m_host.changeInBurst([&] {
        for (const QUuid& id : ids) {
            const auto index = m_host.elementIndex(id);
            if (!index) continue;
            std::optional<double> shownFontSize, shownWidth, shownBlock, shownBlur, shownZoom;
            m_host.modifyDocument([&](annotation::AnnotationDocument& edited) {
                AnnotationElement& target = edited.elements[*index];
                AnnotationStyle& style = target.style;
                if (opacity) {
                    style.opacity = sizes.opacity.stepped(style.opacity, notches);
                    return;
                }
                switch (steppedProperty(m_rules.property, target.kind.kind())) {
                case ScrollProperty::fontSize:
                    style.fontSize = sizes.fontSize.stepped(style.fontSize, notches);
                    shownFontSize = style.fontSize;
                    break;
                case ScrollProperty::translatedFontSize: {
                    style.fontSize = kTranslatedFontSizeRange.clamp(style.fontSize + notches);
                    // A size the user chose survives the next translation run.
                    annotation::TranslatedBlock block = *target.kind.translatedBlock();
                    block.fontSizeLocked = true;
                    target.kind = AnnotationKind::translatedText(std::move(block));
                    break;
                }
                case ScrollProperty::lineWidth:
                    style.lineWidth = sizes.lineWidth.stepped(style.lineWidth, notches);
                    shownWidth = style.lineWidth;
                    break;
                case ScrollProperty::mosaicBlockSize:
                    style.mosaicBlockSize =
                        style_values::kMosaicBlockSizeRange.clamp(style.mosaicBlockSize + notches);
                    shownBlock = style.mosaicBlockSize;
                    break;
                case ScrollProperty::blurRadius:
                    style.blurRadius = style_values::kBlurRadiusRange.clamp(style.blurRadius + notches);
                    shownBlur = style.blurRadius;
                    break;
                case ScrollProperty::magnifierZoom:
                    style.magnifierZoom = style_values::kMagnifierZoomRange.clamp(
                        style.magnifierZoom.value_or(style_values::kDefaultMagnifierZoom) + notches);
                    shownZoom = style.magnifierZoom;
                    break;
                case ScrollProperty::none: break;
                }
            });
            if (!m_style) continue;
            if (shownFontSize) m_style->textFontSize = *shownFontSize;
            if (shownWidth) m_style->lineWidth = *shownWidth;
            if (shownBlock) m_style->mosaicBlockSize = *shownBlock;
            if (shownBlur) m_style->blurRadius = *shownBlur;
            if (shownZoom) m_style->magnifierZoom = *shownZoom;
        }
    });
    m_host.elementsChanged();
    if (m_style) m_style->persistDefaults();
    return true;
}

} // namespace tulvo::editor
