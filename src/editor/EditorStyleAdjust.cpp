// The dash, shadow and outline switches and their adjusters (outline width, shadow radius and
// direction, dash length), and the sizes their controls show. Everything works on the style tool:
// the tool of the primary selected element, else the active tool.

#include "editor/EditorStyle.h"

#include "editor/AnnotationEditorController.h"
#include "editor/EditorStyleValues.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

namespace style_adjust {

using Case = annotation::AnnotationKind::Case;
using Change = std::function<void(AnnotationElement&)>;

// The shadow radius where neither the element nor the tool has one.
constexpr double kDefaultShadowRadius = 4;
// Every shadow offset the controls set is this many radii long.
constexpr double kShadowOffsetPerRadius = 0.75;
// A shadow drag this short or shorter is ignored; longer, the radius is its length over six.
constexpr double kMinimumShadowDrag = 0.5;
constexpr double kShadowDragPerRadius = 6;
constexpr double kDashLengthPerStep = 4;

template <typename Map>
auto remembered(const Map& memory, AnnotationTool tool) -> std::optional<typename Map::mapped_type>
{
    const auto found = memory.find(tool);
    if (found == memory.end()) return std::nullopt;
    return found->second;
}

OutlineSwitch outlineOf(Case kind)
{
    return kindBehavior(kind).outline;
}

bool hasShapeOutline(Case kind)
{
    return outlineOf(kind) == OutlineSwitch::shape;
}

bool hasTextOutline(Case kind)
{
    return outlineOf(kind) == OutlineSwitch::text;
}

bool hasEffectOutline(Case kind)
{
    return outlineOf(kind) == OutlineSwitch::effect;
}

// The offset in its own direction at the given length; a zero offset stays as it is.
Size rescaled(Size offset, double length)
{
    const double current = std::hypot(offset.width, offset.height);
    if (current <= 0) return offset;
    return {offset.width / current * length, offset.height / current * length};
}

} // namespace style_adjust

// ---- Switches

void EditorStyle::setStyleSwitch(Published<bool>& shown, std::map<AnnotationTool, bool>& memory, bool on,
                                 const std::function<void(AnnotationElement&)>& change)
{
    const AnnotationTool t = m_editor.styleStateTool();
    shown = on;
    memory[t] = on;
    applyStyleToSelection(change);
    persistDefaults();
}

void EditorStyle::setOutline(bool on)
{
    using namespace style_adjust;
    setStyleSwitch(outlineEnabled, m_toolOutline, on, [on](AnnotationElement& element) {
        if (hasShapeOutline(element.kind.kind())) element.style.outline = on;
    });
}

void EditorStyle::setTextOutline(bool on)
{
    using namespace style_adjust;
    setStyleSwitch(outlineEnabled, m_toolOutline, on, [on](AnnotationElement& element) {
        if (hasTextOutline(element.kind.kind())) element.style.textOutline = on;
    });
}

void EditorStyle::setEffectOutline(bool on)
{
    using namespace style_adjust;
    setStyleSwitch(outlineEnabled, m_toolOutline, on, [on](AnnotationElement& element) {
        if (hasEffectOutline(element.kind.kind())) element.style.textOutline = on;
    });
}

void EditorStyle::setDashed(bool on)
{
    setStyleSwitch(dashed, m_toolDashed, on, [on](AnnotationElement& element) { element.style.dashed = on; });
}

void EditorStyle::setShadow(bool on)
{
    setStyleSwitch(shadowEnabled, m_toolShadow, on,
                   [on](AnnotationElement& element) { element.style.shadow = on; });
}

void EditorStyle::setEffectShadow(bool on)
{
    setShadow(on);
}

// ---- Displayed sizes

std::optional<AnnotationElement> EditorStyle::outlineTarget() const
{
    using namespace style_adjust;
    auto primary = primarySelectedElement();
    if (!primary) return std::nullopt;
    const Case kind = primary->kind.kind();
    if (hasShapeOutline(kind) || hasTextOutline(kind) || hasEffectOutline(kind)) return primary;
    return std::nullopt;
}

double EditorStyle::widthOfTool(AnnotationTool tool) const
{
    using namespace style_adjust;
    return remembered(m_toolWidths, tool).value_or(lineWidth());
}

double EditorStyle::derivedOutlineWidth(AnnotationTool tool) const
{
    const EditorTool& row = editorTool(tool);
    if (!row.derivedOutlineWidth) return std::max(widthOfTool(tool) * 0.25, 2.0);
    const auto watermark = m_editor.m_inlineText.existingWatermark();
    return row.derivedOutlineWidth(OutlineWidthInputs{
        .textFontSize = textFontSize,
        .watermarkFontSize = watermark ? watermark->style.fontSize : textFontSize(),
        .toolWidth = widthOfTool(tool),
    });
}

double EditorStyle::defaultDashLength(AnnotationTool tool) const
{
    if (const auto fixed = editorTool(tool).defaultDashLength) return *fixed;
    return std::max(widthOfTool(tool) * 2.5, style_values::kDashLengthRange.lower);
}

std::optional<double> EditorStyle::selectedOutlineWidth() const
{
    using namespace style_adjust;
    if (const auto target = outlineTarget(); target && target->style.outlineWidth)
        return target->style.outlineWidth;
    return remembered(m_toolOutlineWidth, m_editor.styleStateTool());
}

double EditorStyle::effectiveOutlineWidth() const
{
    return selectedOutlineWidth().value_or(derivedOutlineWidth(m_editor.styleStateTool()));
}

std::optional<double> EditorStyle::selectedShadowRadius() const
{
    using namespace style_adjust;
    if (const auto primary = primarySelectedElement()) return primary->style.shadowRadius;
    return remembered(m_toolShadowRadius, m_editor.styleStateTool());
}

double EditorStyle::effectiveShadowRadius() const
{
    using namespace style_adjust;
    return selectedShadowRadius().value_or(kDefaultShadowRadius);
}

std::optional<double> EditorStyle::selectedDashLength() const
{
    using namespace style_adjust;
    if (const auto primary = primarySelectedElement()) return primary->style.dashLength;
    return remembered(m_toolDashLength, m_editor.styleStateTool());
}

double EditorStyle::effectiveDashLength() const
{
    if (const auto selected = selectedDashLength()) return *selected;
    if (const auto primary = primarySelectedElement()) return primary->defaultDashLength();
    return defaultDashLength(m_editor.styleStateTool());
}

// ---- Adjusters

bool EditorStyle::adjusterHasTarget(AnnotationTool styleTool) const
{
    return m_editor.selectedID().has_value() ||
           (styleTool != AnnotationTool::select && styleTool != AnnotationTool::crop);
}

void EditorStyle::finishAdjustment(const std::function<void(AnnotationElement&)>& change)
{
    if (!m_editor.selectedID().has_value()) {
        persistDefaults();
        m_editor.notifyChange();
        return;
    }
    m_editor.transientChange([&] { mutateSelection(change); });
    persistDefaults();
}

void EditorStyle::adjustOutlineWidth(double step)
{
    using namespace style_adjust;
    const AnnotationTool t = m_editor.styleStateTool();
    if (!adjusterHasTarget(t)) return;
    const auto target = outlineTarget();
    if (m_editor.selectedID().has_value() && !target) return;

    double current = derivedOutlineWidth(t);
    if (target && target->style.outlineWidth) {
        current = *target->style.outlineWidth;
    } else if (const auto kept = remembered(m_toolOutlineWidth, t)) {
        current = *kept;
    }
    const double width = style_values::kOutlineWidthRange.clamp(current + step);

    outlineEnabled = true;
    m_toolOutline[t] = true;
    m_toolOutlineWidth[t] = width;
    finishAdjustment([width](AnnotationElement& element) {
        const Case kind = element.kind.kind();
        if (hasShapeOutline(kind)) {
            element.style.outline = true;
        } else if (hasTextOutline(kind) || hasEffectOutline(kind)) {
            element.style.textOutline = true;
        } else {
            return;
        }
        element.style.outlineWidth = width;
    });
}

void EditorStyle::adjustShadowRadius(double step)
{
    using namespace style_adjust;
    const AnnotationTool t = m_editor.styleStateTool();
    if (!adjusterHasTarget(t)) return;

    double current = remembered(m_toolShadowRadius, t).value_or(kDefaultShadowRadius);
    if (const auto primary = primarySelectedElement(); primary && primary->style.shadowRadius) {
        current = *primary->style.shadowRadius;
    }
    const double radius = style_values::kShadowRadiusRange.clamp(current + step);
    const double offsetLength = kShadowOffsetPerRadius * radius;

    shadowEnabled = true;
    m_toolShadow[t] = true;
    m_toolShadowRadius[t] = radius;
    if (const auto kept = m_toolShadowOffset.find(t); kept != m_toolShadowOffset.end()) {
        kept->second = rescaled(kept->second, offsetLength);
    }
    finishAdjustment([radius, offsetLength](AnnotationElement& element) {
        element.style.shadow = true;
        element.style.shadowRadius = radius;
        if (element.style.shadowOffset)
            element.style.shadowOffset = rescaled(*element.style.shadowOffset, offsetLength);
    });
}

void EditorStyle::adjustShadowVector(Size delta)
{
    using namespace style_adjust;
    const AnnotationTool t = m_editor.styleStateTool();
    if (!adjusterHasTarget(t)) return;
    const double length = std::hypot(delta.width, delta.height);
    if (length <= kMinimumShadowDrag) return;

    const double radius = style_values::kShadowRadiusRange.clamp(length / kShadowDragPerRadius);
    const double offsetLength = kShadowOffsetPerRadius * radius;
    const Size offset{delta.width / length * offsetLength, delta.height / length * offsetLength};

    shadowEnabled = true;
    m_toolShadow[t] = true;
    m_toolShadowRadius[t] = radius;
    m_toolShadowOffset[t] = offset;
    finishAdjustment([radius, offset](AnnotationElement& element) {
        element.style.shadow = true;
        element.style.shadowRadius = radius;
        element.style.shadowOffset = offset;
    });
}

void EditorStyle::adjustDashLength(double step)
{
    using namespace style_adjust;
    const AnnotationTool t = m_editor.styleStateTool();
    if (!adjusterHasTarget(t)) return;
    const auto primary = primarySelectedElement();

    const bool longStroke =
        primary ? kindBehavior(primary->kind.kind()).longDashes : editorTool(t).made.longDashes;
    const style_values::Range range =
        longStroke ? style_values::kLongDashLengthRange : style_values::kDashLengthRange;
    double current = 0;
    if (primary) {
        current = primary->style.dashLength.value_or(primary->defaultDashLength());
    } else {
        current = remembered(m_toolDashLength, t).value_or(defaultDashLength(t));
    }
    const double length = range.clamp(current + kDashLengthPerStep * step);

    dashed = true;
    m_toolDashed[t] = true;
    m_toolDashLength[t] = length;
    finishAdjustment([length](AnnotationElement& element) {
        element.style.dashed = true;
        element.style.dashLength = length;
    });
}

} // namespace tulvo::editor
