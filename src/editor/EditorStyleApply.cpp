// Changing a style control: the value the control shows, the memory of the tool being edited and
// every selected element the value concerns change together, through the three ways a style change
// reaches the document (one element, the selection without an undo step, the selection as one step).

#include "core/MainQueue.h"
#include "editor/EditorStyle.h"

#include "editor/AnnotationEditorController.h"

#include <algorithm>
#include <cmath>

namespace tulvo::editor {

namespace style_apply {

using Case = annotation::AnnotationKind::Case;
using Change = std::function<void(AnnotationElement&)>;

// Steps of the scroll adjusters, per unit.
constexpr double kFillOpacityStep = 0.05;
constexpr double kElementOpacityStep = 0.05;
// A fill never goes fully transparent through its opacity control.
constexpr double kMinimumFillOpacity = 0.05;
// Fill alphas from here up read as opaque.
constexpr double kOpaqueFillAlpha = 0.999;
// The opacity toggle goes to half from above this, else back to opaque.
constexpr double kOpaqueToggleThreshold = 0.99;
constexpr double kHalfOpacity = 0.5;

bool isFilledShapeKind(Case kind)
{
    return kind == Case::rectangle || kind == Case::ellipse;
}

bool isFilledShapeTool(AnnotationTool tool)
{
    return tool == AnnotationTool::rectangle || tool == AnnotationTool::ellipse;
}

// Fill of a shape: its own stroke colour at the given alpha.
Change fillOpacityChange(double alpha)
{
    return [alpha](AnnotationElement& element) {
        if (!isFilledShapeKind(element.kind.kind())) return;
        element.style.fillColor = element.style.strokeColor.withAlpha(alpha);
    };
}

Change elementOpacityChange(double opacity)
{
    return [opacity](AnnotationElement& element) {
        if (EditorStyle::supportsOpacity(element.kind.kind())) element.style.opacity = opacity;
    };
}

} // namespace style_apply

// ---- The three ways to the document

void EditorStyle::mutate(const QUuid& id, const std::function<void(AnnotationElement&)>& change)
{
    const auto& elements = m_editor.document->elements;
    const auto found = std::ranges::find_if(elements, [&](const AnnotationElement& e) { return e.id == id; });
    if (found == elements.end()) return;
    const auto index = std::size_t(found - elements.begin());
    m_editor.document.modify([&](AnnotationDocument& d) { change(d.elements[index]); });
}

std::vector<QUuid> EditorStyle::existingSelectedIDs() const
{
    std::vector<QUuid> kept;
    for (const QUuid& id : m_editor.allSelectedIDs()) {
        if (m_editor.element(id)) kept.push_back(id);
    }
    return kept;
}

void EditorStyle::mutateSelection(const std::function<void(AnnotationElement&)>& change)
{
    const auto ids = existingSelectedIDs();
    for (const QUuid& id : ids)
        mutate(id, change);
    if (!ids.empty()) m_editor.notifyChange();
}

void EditorStyle::applyStyleToSelection(const std::function<void(AnnotationElement&)>& change)
{
    m_editor.commitColorGesture();
    m_editor.selectionCommands().restyle(change);
}

bool EditorStyle::paintSpotlightVeils(double opacity,
                                      const std::function<void(AnnotationElement&)>& alsoForSelected)
{
    using namespace style_apply;
    const RGBAColor veil = annotation::colors::black.withAlpha(opacity);
    const auto selected = m_editor.allSelectedIDs();
    bool changed = false;
    for (std::size_t index = 0; index < m_editor.document->elements.size(); ++index) {
        AnnotationElement updated = m_editor.document->elements[index];
        if (updated.kind.kind() != Case::spotlight) continue;
        if (alsoForSelected && std::ranges::find(selected, updated.id) != selected.end()) {
            alsoForSelected(updated);
        }
        if (updated.style.fillColor != veil) updated.style.fillColor = veil;
        if (updated == m_editor.document->elements[index]) continue;
        m_editor.document.modify([&](AnnotationDocument& d) { d.elements[index] = updated; });
        changed = true;
    }
    return changed;
}

void EditorStyle::applyVeilToAllSpotlights(double opacity)
{
    const AnnotationSnapshot before = m_editor.document->snapshot();
    if (!paintSpotlightVeils(opacity, {})) return;
    // The veil belongs to every spotlight, selected or not, so it is undone like any other edit.
    // Within an open style gesture the gesture records it; otherwise a run of veil changes (a
    // slider drag with nothing selected) is one step, as a live colour is.
    if (!m_editor.m_styleGestureBaseline)
        m_editor.recordMergingStep(before, AnnotationEditorController::MergeId::liveColor,
                                   AnnotationEditorController::kColorGestureCommitDelay);
    m_editor.notifyChange();
}

// ---- Colour

void EditorStyle::setStrokeColor(const RGBAColor& color)
{
    strokeColor = color;
    applyStyleToSelection(strokeColorChange(color));
    persistDefaults();
}

void EditorStyle::setStrokeColorLive(const RGBAColor& color)
{
    m_editor.holdBurstWrites();
    const AnnotationSnapshot before = m_editor.document->snapshot();
    strokeColor = color;
    mutateSelection(strokeColorChange(color));
    m_editor.recordMergingStep(before, AnnotationEditorController::MergeId::liveColor,
                               AnnotationEditorController::kColorGestureCommitDelay);
    persistDefaults();
}

std::function<void(AnnotationElement&)> EditorStyle::strokeColorChange(const RGBAColor& color)
{
    using namespace style_apply;
    return [color](AnnotationElement& element) {
        element.style.strokeColor = color;
        if (isFilledShapeKind(element.kind.kind()) && element.style.fillColor) {
            element.style.fillColor = color.withAlpha(element.style.fillColor->alpha);
        }
    };
}

// ---- Fill

void EditorStyle::setFilled(bool on)
{
    using namespace style_apply;
    const AnnotationTool t = m_editor.styleStateTool();
    fillEnabled = on;
    m_toolFill[t] = on;
    const auto remembered = m_toolFillOpacity.find(t);
    const double alpha = remembered != m_toolFillOpacity.end() ? remembered->second : 1.0;
    applyStyleToSelection([on, alpha](AnnotationElement& element) {
        if (!isFilledShapeKind(element.kind.kind())) return;
        if (on) {
            element.style.fillColor = element.style.strokeColor.withAlpha(alpha);
        } else {
            element.style.fillColor = std::nullopt;
        }
    });
    persistDefaults();
}

void EditorStyle::adjustFillOpacity(double step)
{
    using namespace style_apply;
    const AnnotationTool t = m_editor.styleStateTool();
    if (!m_editor.selectedID().has_value() && !isFilledShapeTool(t)) return;
    const double alpha =
        std::min(std::max(effectiveFillOpacity() + kFillOpacityStep * step, kMinimumFillOpacity), 1.0);
    fillEnabled = true;
    m_toolFill[t] = true;
    m_toolFillOpacity[t] = alpha;
    m_editor.transientChange([&] { mutateSelection(fillOpacityChange(alpha)); });
    persistDefaults();
    m_editor.notifyChange();
}

std::optional<double> EditorStyle::selectedFillOpacity() const
{
    using namespace style_apply;
    const auto primary = primarySelectedElement();
    if (primary && primary->style.fillColor) {
        const double alpha = primary->style.fillColor->alpha;
        return alpha < kOpaqueFillAlpha ? std::optional(alpha) : std::nullopt;
    }
    const auto remembered = m_toolFillOpacity.find(m_editor.styleStateTool());
    if (remembered != m_toolFillOpacity.end() && remembered->second < kOpaqueFillAlpha)
        return remembered->second;
    return std::nullopt;
}

double EditorStyle::effectiveFillOpacity() const
{
    const auto primary = primarySelectedElement();
    if (primary && primary->style.fillColor) return primary->style.fillColor->alpha;
    const auto remembered = m_toolFillOpacity.find(m_editor.styleStateTool());
    return remembered != m_toolFillOpacity.end() ? remembered->second : 1.0;
}

// ---- Censor kind

void EditorStyle::setCensorBlur(bool blur)
{
    using namespace style_apply;
    const bool hadSelection = m_editor.selectedID().has_value() || !m_editor.coSelectedIDs().empty();
    if (hadSelection) {
        applyStyleToSelection([blur](AnnotationElement& element) {
            const Case kind = element.kind.kind();
            if (blur && kind == Case::mosaic) element.kind = annotation::AnnotationKind::blur();
            if (!blur && kind == Case::blur) element.kind = annotation::AnnotationKind::mosaic();
        });
    }
    m_editor.m_keepSelectionOnToolChange = hadSelection;
    m_editor.setTool(blur ? AnnotationTool::blur : AnnotationTool::mosaic);
    m_editor.m_keepSelectionOnToolChange = false;
    if (const auto primary = primarySelectedElement()) syncStyleControls(*primary);
    persistDefaults();
}

// ---- Element opacity

void EditorStyle::setElementOpacity(double opacity)
{
    using namespace style_apply;
    const AnnotationTool t = m_editor.styleStateTool();
    const double value = std::clamp(opacity, 0.0, 1.0);
    elementOpacity = value;
    m_toolOpacity[t] = value;
    mutateSelection(elementOpacityChange(value));
    persistDefaults();
}

void EditorStyle::toggleElementOpacity()
{
    using namespace style_apply;
    const AnnotationTool t = m_editor.styleStateTool();
    const double value = elementOpacity > kOpaqueToggleThreshold ? kHalfOpacity : 1.0;
    elementOpacity = value;
    m_toolOpacity[t] = value;
    applyStyleToSelection(elementOpacityChange(value));
    persistDefaults();
}

void EditorStyle::adjustElementOpacity(double step)
{
    using namespace style_apply;
    const AnnotationTool t = m_editor.styleStateTool();
    const double value = std::clamp(elementOpacity + kElementOpacityStep * step, 0.0, 1.0);
    elementOpacity = value;
    m_toolOpacity[t] = value;
    m_editor.transientChange([&] { mutateSelection(elementOpacityChange(value)); });
    persistDefaults();
}

void EditorStyle::resetElementOpacity()
{
    using namespace style_apply;
    const AnnotationTool t = m_editor.styleStateTool();
    elementOpacity = 1.0;
    m_toolOpacity.erase(t);
    applyStyleToSelection(elementOpacityChange(1.0));
    persistDefaults();
}

// ---- Sizes and the effect, watermark and veil values

void EditorStyle::setLineWidth(double width)
{
    lineWidth = width;
    if (const auto remembered = m_toolWidths.find(m_editor.m_tool); remembered != m_toolWidths.end()) {
        remembered->second = width;
    }
    mutateSelection([width](AnnotationElement& element) { element.style.lineWidth = width; });
    persistDefaults();
}

void EditorStyle::setTextFontSize(double size)
{
    textFontSize = size;
    rememberFontSize(size);
    mutateSelection([size](AnnotationElement& element) { element.style.fontSize = size; });
    persistDefaults();
}

void EditorStyle::setEffectIntensity(double value)
{
    using namespace style_apply;
    const auto kind = intensityKind();
    if (!kind) return;
    switch (*kind) {
    case EffectIntensity::mosaic: {
        const double size = std::round(value);
        mosaicBlockSize = size;
        mutateSelection([size](AnnotationElement& element) {
            if (element.kind.kind() == Case::mosaic) element.style.mosaicBlockSize = size;
        });
        break;
    }
    case EffectIntensity::blur: {
        const double radius = std::round(value);
        blurRadius = radius;
        mutateSelection([radius](AnnotationElement& element) {
            if (element.kind.kind() == Case::blur) element.style.blurRadius = radius;
        });
        break;
    }
    case EffectIntensity::magnifier: {
        const double zoom = std::round(value * 10) / 10;
        magnifierZoom = zoom;
        mutateSelection([zoom](AnnotationElement& element) {
            if (element.kind.kind() == Case::magnifier) element.style.magnifierZoom = zoom;
        });
        break;
    }
    }
    m_editor.notifyChange();
    persistDefaults();
}

void EditorStyle::setWatermarkAngle(double degrees)
{
    using namespace style_apply;
    watermarkAngle = degrees;
    mutateSelection([degrees](AnnotationElement& element) {
        if (element.kind.kind() == Case::watermark) element.style.watermarkAngle = degrees;
    });
    persistDefaults();
}

void EditorStyle::setWatermarkOpacity(double opacity)
{
    using namespace style_apply;
    watermarkOpacity = opacity;
    mutateSelection([opacity](AnnotationElement& element) {
        if (element.kind.kind() == Case::watermark) element.style.opacity = opacity;
    });
    persistDefaults();
}

void EditorStyle::setSpotlightVeilOpacity(double opacity)
{
    spotlightVeilOpacity = opacity;
    applyVeilToAllSpotlights(opacity);
    persistDefaults();
}

void EditorStyle::rememberFontSize(double size)
{
    const AnnotationTool styleTool = m_editor.styleStateTool();
    if (styleTool == AnnotationTool::text || styleTool == AnnotationTool::stepBadge ||
        styleTool == AnnotationTool::watermark) {
        m_rememberedFontSizes[styleTool] = size;
    }
}

} // namespace tulvo::editor
