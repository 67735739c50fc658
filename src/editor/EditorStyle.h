#pragma once

// The style new elements get and the style of the selection: the values the style controls show, which
// of them a tool or a selected element shows, applying a control's change to the selection, the
// adjusters, the resets to the built-in values, and the memory per tool with its stored defaults.
// The document, the selection, the active tool and undo stay with the controller, which owns this
// object; assignments of the values here announce through the controller's `published()`. Main thread
// only.

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationTool.h"
#include "annotation/Coordinates.h"
#include "annotation/RGBAColor.h"
#include "editor/AnnotationStyleStore.h"
#include "editor/EditorTool.h"
#include "editor/Published.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::editor {

class AnnotationEditorController;

class EditorStyle {
public:
    using AnnotationElement = annotation::AnnotationElement;
    using Point = annotation::Point;
    using RGBAColor = annotation::RGBAColor;
    using Size = annotation::Size;

    EditorStyle(AnnotationEditorController& editor, const std::function<void()>& announce);
    EditorStyle(const EditorStyle&) = delete;
    EditorStyle& operator=(const EditorStyle&) = delete;

    // ---- Shown in the controls (assignments emit the controller's `published()`)
    Published<RGBAColor> strokeColor;
    Published<double> lineWidth;
    Published<double> mosaicBlockSize;
    Published<double> blurRadius;
    Published<double> magnifierZoom;
    Published<bool> dashed;
    Published<bool> shadowEnabled;
    Published<bool> outlineEnabled;
    Published<bool> fillEnabled;
    Published<double> textFontSize;
    Published<double> watermarkAngle;
    Published<double> watermarkOpacity;
    Published<double> watermarkSpacing;
    Published<double> spotlightVeilOpacity;
    Published<double> elementOpacity;

    std::optional<EffectIntensity> intensityKind() const;
    double effectIntensity() const;
    std::pair<double, double> effectIntensityRange() const;
    double defaultEffectIntensity() const;
    double defaultLineWidth() const;
    std::vector<RGBAColor> availableColors() const;
    bool isBlurActive() const;
    bool isCensorActive() const;
    bool showsColorControl() const;
    bool showsWidthControl() const;
    bool showsFillControl() const;
    bool showsOutlineControl() const;
    bool showsTextControls() const;
    bool showsEffectStyleControls() const;
    bool showsSpotlightVeilControl() const;
    bool showsWatermarkControls() const;
    bool showsOpacityControl() const;
    bool showsLeaderDashToggle() const;
    QString fillGlyph() const;
    std::optional<double> selectedDashLength() const;
    std::optional<double> selectedShadowRadius() const;
    std::optional<double> selectedOutlineWidth() const;
    std::optional<double> selectedFillOpacity() const;
    double effectiveDashLength() const;
    double effectiveShadowRadius() const;
    double effectiveOutlineWidth() const;
    double effectiveFillOpacity() const;
    void setStrokeColor(const RGBAColor& color);
    void setStrokeColorLive(const RGBAColor& color);
    void setLineWidth(double width);
    void setTextFontSize(double size);
    void setEffectIntensity(double value);
    void setWatermarkOpacity(double opacity);
    void setSpotlightVeilOpacity(double opacity);
    void setCensorBlur(bool blur);
    void setFilled(bool on);
    void setDashed(bool on);
    void setShadow(bool on);
    void setEffectShadow(bool on);
    void setOutline(bool on);
    void setTextOutline(bool on);
    void setEffectOutline(bool on);
    void setElementOpacity(double opacity);
    void toggleElementOpacity();
    void adjustElementOpacity(double step);
    void resetElementOpacity();
    void adjustFillOpacity(double step);
    void adjustDashLength(double step);
    void adjustShadowRadius(double step);
    void adjustOutlineWidth(double step);
    void adjustShadowVector(Size delta);
    void handleToolTap(AnnotationTool tool);
    void resetToolToDefault(AnnotationTool tool);
    void resetDashedToDefault();
    void resetShadowToDefault();
    void resetEffectShadowToDefault();
    void resetOutlineToDefault();
    void resetTextOutlineToDefault();
    void resetEffectOutlineToDefault();
    void resetWatermarkOutlineToDefault();
    void resetFillToDefault();
    void setWatermarkAngle(double degrees);
    AnnotationTool activeCensorTool() const;
    bool showsCensorKindSwitch() const;
    bool textOutlineEnabled() const { return outlineEnabled; }
    bool effectOutlineEnabled() const { return outlineEnabled; }
    bool effectShadowEnabled() const { return shadowEnabled; }
    // The font size a reset gives the style tool: 32 for step badges, else 40.
    double activeToolDefaultFontSize() const;
    // The kinds (and their tools) whose own opacity the opacity control edits.
    static bool supportsOpacity(AnnotationTool tool);
    static bool supportsOpacity(annotation::AnnotationKind::Case kind);

    // Writes the style memory to the settings (when this editor keeps it there).
    void persistDefaults();

private:
    friend class AnnotationEditorController;
    friend class EditorInlineText;
    friend class EditorTransforms;

    // Remembers `size` as the font size of the style tool when that draws text.
    void rememberFontSize(double size);
    void refreshStyleToggles();
    void syncStyleControls(const AnnotationElement& element);
    // Shows the values set in `shown` in the controls.
    void showReadout(const ControlReadout& shown);
    void mutate(const QUuid& id, const std::function<void(AnnotationElement&)>& change);
    void mutateSelection(const std::function<void(AnnotationElement&)>& change);
    void applyStyleToSelection(const std::function<void(AnnotationElement&)>& change);
    void applyVeilToAllSpotlights(double opacity);
    RGBAColor persistableSharedColor() const;
    void resetToggles(AnnotationTool tool);
    // The common visibility rule: what the active tool shows, or under the select tool what the
    // primary selected element's kind shows; none under the select tool without a selection.
    const KindBehavior* shownBehavior() const;
    bool showsControl(bool StyleControls::*control) const;
    std::optional<AnnotationElement> primarySelectedElement() const;
    std::optional<annotation::AnnotationKind::Case> selectedKindCase() const;
    // allSelectedIDs() without the ids that name no element.
    std::vector<QUuid> existingSelectedIDs() const;
    // Gives every spotlight the black veil at `opacity` (selected ones take `alsoForSelected`
    // first), writing only those that change; true when one did.
    bool paintSpotlightVeils(double opacity, const std::function<void(AnnotationElement&)>& alsoForSelected);
    void resetSpotlightToDefault();
    static std::function<void(AnnotationElement&)> strokeColorChange(const RGBAColor& color);
    void setStyleSwitch(Published<bool>& shown, std::map<AnnotationTool, bool>& memory, bool on,
                        const std::function<void(AnnotationElement&)>& change);
    // The primary selected element when its kind has an outline (arrows, lines, texts, badges,
    // watermarks, effects, spotlights).
    std::optional<AnnotationElement> outlineTarget() const;
    // The tool's remembered width, else the width the control shows.
    double widthOfTool(AnnotationTool tool) const;
    double derivedOutlineWidth(AnnotationTool tool) const;
    double defaultDashLength(AnnotationTool tool) const;
    // False when nothing is selected and the style tool is select or crop: no adjuster applies.
    bool adjusterHasTarget(AnnotationTool styleTool) const;
    // The element side of an adjuster: without a selection only the defaults are saved; with one the
    // change joins the burst of steps under way.
    void finishAdjustment(const std::function<void(AnnotationElement&)>& change);
    // Takes the style memory from `store`, each value brought inside the range its control offers.
    void loadDefaults(const AnnotationStyleStore& store);

    AnnotationEditorController& m_editor;
    std::map<AnnotationTool, RGBAColor> m_toolColors;
    std::map<AnnotationTool, double> m_rememberedFontSizes;
    std::map<AnnotationTool, bool> m_toolDashed;
    std::map<AnnotationTool, bool> m_toolShadow;
    std::map<AnnotationTool, bool> m_toolOutline;
    std::map<AnnotationTool, bool> m_toolFill;
    std::map<AnnotationTool, double> m_toolOutlineWidth;
    std::map<AnnotationTool, double> m_toolShadowRadius;
    std::map<AnnotationTool, Size> m_toolShadowOffset;
    std::map<AnnotationTool, double> m_toolDashLength;
    std::map<AnnotationTool, double> m_toolOpacity;
    std::map<AnnotationTool, double> m_toolFillOpacity;
    std::map<AnnotationTool, double> m_toolWidths;
    bool m_isLoadingDefaults = false;
    // Whether style changes are written to the settings (set once by the controller).
    bool m_persistsDefaults = false;
    struct ToolTap {
        AnnotationTool tool;
        double time;
    };
    std::optional<ToolTap> m_lastToolTap;
};

} // namespace tulvo::editor
