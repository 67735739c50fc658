#pragma once

// The editor's tools as objects: what each tool does on a press, the element it drafts, the style it
// gives new elements, the controls it shows, its defaults, its wheel behaviour and its hint rows, and
// what a selected element of the kind it makes shows and does. Every tool is one row of one table
// (EditorToolTable.cpp), each defined in its own file; shared code asks these objects instead of
// switching over tools or kinds. A new tool is one new file plus one table row.
//
// Kinds no tool makes (pictures, translated blocks) have rows of their own with only the selected-
// element half.

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationStyle.h"
#include "annotation/AnnotationTool.h"
#include "annotation/Coordinates.h"
#include "annotation/RGBAColor.h"
#include "annotation/SegmentCurve.h"

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>
#include <span>
#include <vector>

namespace tulvo::editor {

using annotation::AnnotationTool;
using ElementKind = annotation::AnnotationKind::Case;

// The style controls the toolbar shows for the active tool, or under the select tool for the primary
// selected element.
struct StyleControls {
    bool color = false;
    bool width = false;
    // The element's own opacity.
    bool opacity = false;
    bool text = false;
    bool effect = false;
    bool fill = false;
    // The outline switch of arrows and lines.
    bool shapeOutline = false;
    bool watermark = false;
    bool spotlightVeil = false;
    // The mosaic/blur switch.
    bool censor = false;
};

// Which outline an element's outline switch turns on.
enum class OutlineSwitch {
    none,
    // `outline` of arrows and lines.
    shape,
    // `textOutline` of texts, badges and watermarks.
    text,
    // `textOutline` (the rim) of mosaics, blurs, magnifiers and spotlights.
    effect,
};

// What a wheel step over a selected element, or with the tool active, changes.
enum class ScrollProperty {
    none,
    fontSize,
    lineWidth,
    mosaicBlockSize,
    blurRadius,
    magnifierZoom,
    translatedFontSize
};

enum class EffectIntensity { mosaic, blur, magnifier };

// What a press on empty canvas starts.
enum class PressAction {
    nothing,
    crop,
    // A draft follows the drag.
    drag,
    // The press itself places the element, which is selected at once.
    place,
};

// The pointer over empty canvas while the tool is active.
enum class ToolCursor {
    crosshair,
    arrow,
    // A circle of the stroke's width in its colour.
    brush,
    textBeam,
    // The next step badge, as it will be placed.
    badge,
};

// The values of the style controls a tool turns into a new element's style.
struct ControlValues {
    bool outline = false;
    double watermarkAngle = 0;
    double watermarkSpacing = 0;
    double watermarkOpacity = 0;
    double magnifierZoom = 0;
    double spotlightVeilOpacity = 0;
};

// What the controls take from a selected element or from a reset: only the values that are set.
struct ControlReadout {
    std::optional<double> lineWidth{};
    std::optional<double> textFontSize{};
    std::optional<bool> outline{};
    std::optional<bool> fill{};
    std::optional<double> watermarkAngle{};
    std::optional<double> watermarkSpacing{};
    std::optional<double> watermarkOpacity{};
    std::optional<double> mosaicBlockSize{};
    std::optional<double> blurRadius{};
    std::optional<double> magnifierZoom{};
    std::optional<double> spotlightVeilOpacity{};
};

// A drag as a tool drafts it.
struct DraftInput {
    annotation::Point start{};
    annotation::Point current{};
    const annotation::AnnotationStyle& style;
    const QString& stepLabel;
    bool constrained = false;
    bool fromCenter = false;
    const QUuid& id;
};

// What the derived outline width of a tool depends on.
struct OutlineWidthInputs {
    double textFontSize = 0;
    // The font size of the document's watermark, else the controls'.
    double watermarkFontSize = 0;
    // The tool's remembered width, else the width the control shows.
    double toolWidth = 0;
};

// What a selected element of one kind shows and does.
struct KindBehavior {
    // None: the row of a tool that makes no element.
    std::optional<ElementKind> kind{};
    // The tool whose memory styles a selected element of this kind; none: the tool that makes it
    // (and no tool for kinds no tool makes).
    std::optional<AnnotationTool> styledBy{};
    // The localization key of the hint panel's title for a selected element; empty: the making
    // tool's name key.
    QStringView titleKey{};
    StyleControls controls{};
    OutlineSwitch outline = OutlineSwitch::none;
    ScrollProperty scroll = ScrollProperty::none;
    std::optional<EffectIntensity> intensity{};
    // Arrows, lines and freehand strokes take longer dashes.
    bool longDashes = false;
    // Texts and badges may point with a leader.
    bool hasLeader = false;
    // Double-clicking edits its text.
    bool editsText = false;
    // A lens: an additive press pans its view.
    bool lens = false;
    // The fill control's glyph for this kind.
    QStringView fillGlyph = u"square.fill";
    // Beyond colour, width, dash, shadow and opacity: what the controls take from a selected element.
    void (*readStyle)(const annotation::AnnotationStyle& style, ControlReadout& shown) = nullptr;
    // What the controls take from an element being resized.
    void (*readResized)(const annotation::AnnotationStyle& style, ControlReadout& shown) = nullptr;
};

struct EditorTool {
    AnnotationTool id = AnnotationTool::select;
    // The short name in the tool's localization key ("annotation.tool.<name>").
    QStringView shortName{};
    // The kind it makes and what a selected element of that kind shows.
    KindBehavior made{};
    ToolCursor cursor = ToolCursor::crosshair;
    PressAction press = PressAction::nothing;
    // The element drawn for a drag (or placed by a press); none for tools that draft nothing.
    std::optional<annotation::AnnotationElement> (*draft)(const DraftInput& input) = nullptr;
    // The hint panel's rows while the tool is active.
    std::vector<QStringView> hintRows{};
    // Only live drawing offers it; the editor keeps its tool when asked for it.
    bool liveOnly = false;

    // Defaults.
    // Tools sharing one colour keep it under the arrow's key.
    bool sharedColor = false;
    // The colour when the tool has none remembered; none: the colour shown stays.
    std::optional<annotation::RGBAColor> firstColor{};
    // A stroke tool's built-in width.
    std::optional<double> defaultWidth{};
    bool defaultOutline = false;
    bool defaultShadow = false;
    // Its controls remember a font size of their own.
    bool remembersFontSize = false;
    double defaultFontSize = 40;
    // The dash length when none is set; none: derived from the width.
    std::optional<double> defaultDashLength{};
    // The outline width when none is set; null: a quarter of the width, at least 2.
    double (*derivedOutlineWidth)(const OutlineWidthInputs& inputs) = nullptr;

    // Beyond colour, width, dash, shadow, fill and opacity: the style of a new element from the
    // controls.
    void (*styleNew)(annotation::AnnotationStyle& style, const ControlValues& controls) = nullptr;

    // A reset of the whole tool (a second tap on its button). None of these: nothing to reset.
    // The controls' values the reset brings back.
    void (*resetControls)(ControlReadout& shown) = nullptr;
    // The selected elements the reset also brings back, and how.
    std::vector<ElementKind> resetKinds{};
    void (*resetStyle)(const EditorTool& tool, annotation::AnnotationStyle& style,
                       ElementKind kind) = nullptr;
    // The reset works on every element of the document (the spotlight's shared veil).
    bool resetsDocument = false;

    bool isDragCreated() const { return press == PressAction::drag; }
    bool resets() const { return resetControls || resetStyle || resetsDocument; }
};

// The tool object of `tool`.
const EditorTool& editorTool(AnnotationTool tool);
// Every tool, in the order of AnnotationTool.
std::span<const EditorTool* const> editorTools();
// What a selected element of `kind` shows and does: the row of the tool that makes it, else the row
// of the kind.
const KindBehavior& kindBehavior(ElementKind kind);
// The tool that makes elements of `kind`; none for kinds no tool makes.
const EditorTool* toolMaking(ElementKind kind);
// The tool whose memory styles an element of `kind`; none for kinds no tool makes.
std::optional<AnnotationTool> styleToolFor(ElementKind kind);
// The element `tool` drafts for a drag from `start` to `current` (see DraftInput).
std::optional<annotation::AnnotationElement> toolDraft(AnnotationTool tool, annotation::Point start,
                                                       annotation::Point current,
                                                       const annotation::AnnotationStyle& style,
                                                       const QString& stepLabel, bool constrained,
                                                       bool fromCenter, const QUuid& id);
// A freehand or highlighter draft's points once the pointer is at `current`: the point added, or
// with Shift a straight stroke from the first point snapped to 30-degree steps.
std::vector<annotation::Point> extendedStroke(const std::vector<annotation::Point>& points,
                                              annotation::Point current, bool constrained);
// The bend an arrow draft (or a callout's leader) from `from` to `to` asks for with the pointer at
// `current`; with Shift none, and the gesture starts over from the pointer.
double draftBend(annotation::DraftBendGesture& gesture, annotation::Point from, annotation::Point to,
                 annotation::Point current, bool constrained);
// The localization key of the tool's name: "annotation.tool." and its short name.
QString toolNameKey(AnnotationTool tool);

// Pieces several rows share.
namespace tool_rows {

// The draft of a segment tool: constrained drags snap onto 30-degree steps.
annotation::Geometry segmentDraft(const DraftInput& input);
// The draft of a box tool: the drag's rectangle with its modifiers.
annotation::Geometry boxDraft(const DraftInput& input);
annotation::AnnotationElement made(const DraftInput& input, annotation::AnnotationKind kind,
                                   annotation::Geometry geometry);
// The rim switch and shadow sizes of mosaics, blurs, magnifiers and spotlights.
void readEffectRim(const annotation::AnnotationStyle& style, ControlReadout& shown);
void clearShadowSizes(annotation::AnnotationStyle& style);
// Texts and badges: the dash length when none is set, and the outline width of texts.
inline constexpr double kLetteringDashLength = 36;
inline constexpr double kTextOutlineWidth = 6;
// The font size and outline switch of texts and badges.
void readLettering(const annotation::AnnotationStyle& style, ControlReadout& shown);
void readFontSize(const annotation::AnnotationStyle& style, ControlReadout& shown);
// What a selected text or badge shows: colour, opacity and lettering, its leader, its text edited in
// place, the wheel on its font size.
KindBehavior letteringMade(ElementKind kind);
// A text's or badge's reset: its kind's font size, opaque, outlined, no shadow, leader or rotation.
void resetLettering(const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind kind);
// The reset of the mosaic and the blur: both intensities come back, and so do selected mosaics
// and blurs.
void resetCensorControls(ControlReadout& shown);
void resetCensor(const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind kind);
// A new mosaic or blur: square corners, its outline as the switch says.
void styleCensor(annotation::AnnotationStyle& style, const ControlValues& controls);
// The fill switch of rectangles and ellipses.
void readFill(const annotation::AnnotationStyle& style, ControlReadout& shown);
// A filled shape's reset: a stroke's, and no fill.
void resetFilledShape(const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind kind);
// A stroke tool's reset of an element: its built-in width, opacity, dash, shadow, rotation, curve.
void resetStroke(const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind kind);
// The outline width of effects: the built-in stroke width.
double effectOutlineWidth(const OutlineWidthInputs& inputs);
// What the controls show for strokes and for effects.
inline constexpr StyleControls kStrokeControls{.color = true, .width = true, .opacity = true};
inline constexpr StyleControls kEffectControls{.color = true, .effect = true};
// The hint rows of strokes.
std::vector<QStringView> strokeHintRows(QStringView opacityRow);

} // namespace tool_rows

} // namespace tulvo::editor
