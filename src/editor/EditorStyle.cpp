#include "editor/AnnotationEditorController.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

std::optional<AnnotationEditorController::EffectIntensityKind>
AnnotationEditorController::intensityKind() const
{
    return {};
}

double AnnotationEditorController::effectIntensity() const
{
    return {};
}

std::pair<double, double> AnnotationEditorController::effectIntensityRange() const
{
    return {};
}

double AnnotationEditorController::defaultEffectIntensity() const
{
    return {};
}

double AnnotationEditorController::defaultLineWidth() const
{
    return {};
}

std::vector<RGBAColor> AnnotationEditorController::availableColors() const
{
    return {};
}

bool AnnotationEditorController::isBlurActive() const
{
    return {};
}

bool AnnotationEditorController::isCensorActive() const
{
    return {};
}

bool AnnotationEditorController::showsColorControl() const
{
    return {};
}

bool AnnotationEditorController::showsWidthControl() const
{
    return {};
}

bool AnnotationEditorController::showsFillControl() const
{
    return {};
}

bool AnnotationEditorController::showsOutlineControl() const
{
    return {};
}

bool AnnotationEditorController::showsTextControls() const
{
    return {};
}

bool AnnotationEditorController::showsEffectStyleControls() const
{
    return {};
}

bool AnnotationEditorController::showsSpotlightVeilControl() const
{
    return {};
}

bool AnnotationEditorController::showsWatermarkControls() const
{
    return {};
}

bool AnnotationEditorController::showsOpacityControl() const
{
    return {};
}

bool AnnotationEditorController::showsLeaderDashToggle() const
{
    return {};
}

QString AnnotationEditorController::fillGlyph() const
{
    return {};
}

std::optional<double> AnnotationEditorController::selectedDashLength() const
{
    return {};
}

std::optional<double> AnnotationEditorController::selectedShadowRadius() const
{
    return {};
}

std::optional<double> AnnotationEditorController::selectedOutlineWidth() const
{
    return {};
}

std::optional<double> AnnotationEditorController::selectedFillOpacity() const
{
    return {};
}

double AnnotationEditorController::effectiveDashLength() const
{
    return {};
}

double AnnotationEditorController::effectiveShadowRadius() const
{
    return {};
}

double AnnotationEditorController::effectiveOutlineWidth() const
{
    return {};
}

double AnnotationEditorController::effectiveFillOpacity() const
{
    return {};
}

void AnnotationEditorController::setStrokeColor(const RGBAColor& color) {}

void AnnotationEditorController::setStrokeColorLive(const RGBAColor& color) {}

void AnnotationEditorController::setLineWidth(double width) {}

void AnnotationEditorController::setTextFontSize(double size) {}

void AnnotationEditorController::setEffectIntensity(double value) {}

void AnnotationEditorController::setWatermarkOpacity(double opacity) {}

void AnnotationEditorController::setSpotlightVeilOpacity(double opacity) {}

void AnnotationEditorController::setCensorBlur(bool blur) {}

void AnnotationEditorController::setFilled(bool on) {}

void AnnotationEditorController::setDashed(bool on) {}

void AnnotationEditorController::setShadow(bool on) {}

void AnnotationEditorController::setEffectShadow(bool on) {}

void AnnotationEditorController::setOutline(bool on) {}

void AnnotationEditorController::setTextOutline(bool on) {}

void AnnotationEditorController::setEffectOutline(bool on) {}

void AnnotationEditorController::setElementOpacity(double opacity) {}

void AnnotationEditorController::toggleElementOpacity() {}

void AnnotationEditorController::adjustElementOpacity(double step) {}

void AnnotationEditorController::resetElementOpacity() {}

void AnnotationEditorController::adjustFillOpacity(double step) {}

void AnnotationEditorController::adjustDashLength(double step) {}

void AnnotationEditorController::adjustShadowRadius(double step) {}

void AnnotationEditorController::adjustOutlineWidth(double step) {}

void AnnotationEditorController::adjustShadowVector(Size delta) {}

void AnnotationEditorController::handleToolTap(AnnotationTool tool) {}

void AnnotationEditorController::resetToolToDefault(AnnotationTool tool) {}

void AnnotationEditorController::resetDashedToDefault() {}

void AnnotationEditorController::resetShadowToDefault() {}

void AnnotationEditorController::resetEffectShadowToDefault() {}

void AnnotationEditorController::resetOutlineToDefault() {}

void AnnotationEditorController::resetTextOutlineToDefault() {}

void AnnotationEditorController::resetEffectOutlineToDefault() {}

void AnnotationEditorController::resetWatermarkOutlineToDefault() {}

void AnnotationEditorController::resetFillToDefault() {}

void AnnotationEditorController::refreshStyleToggles() {}

void AnnotationEditorController::syncStyleControls(const AnnotationElement& element) {}

void AnnotationEditorController::mutate(const QUuid& id,
                                        const std::function<void(AnnotationElement&)>& change)
{
}

void AnnotationEditorController::mutateSelection(const std::function<void(AnnotationElement&)>& change) {}

void AnnotationEditorController::applyStyleToSelection(const std::function<void(AnnotationElement&)>& change)
{
}

void AnnotationEditorController::applyVeilToAllSpotlights(double opacity) {}

RGBAColor AnnotationEditorController::persistableSharedColor() const
{
    return {};
}

void AnnotationEditorController::resetToggles(AnnotationTool tool) {}

} // namespace tulvo::editor
