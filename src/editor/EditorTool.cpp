#include "editor/EditorTool.h"

#include "annotation/AnnotationTool.h"
#include "editor/EditorStyleValues.h"

#include <algorithm>

namespace tulvo::editor {

namespace {

// Kinds no tool makes: only what a selected one shows.
const KindBehavior kPictureKind{
    .kind = ElementKind::image,
    .titleKey = u"annotation.tool.image",
};
const KindBehavior kTranslatedKind{
    .kind = ElementKind::translatedText,
    .titleKey = u"annotation.translate",
    .controls = {.color = true},
    .scroll = ScrollProperty::translatedFontSize,
};
const KindBehavior* const kKindsWithoutTool[] = {&kPictureKind, &kTranslatedKind};

// Stands in for a kind no row describes, so every kind answers something.
const KindBehavior kUnknownKind{};

} // namespace

const EditorTool& editorTool(AnnotationTool tool)
{
    const auto tools = editorTools();
    const auto found = std::ranges::find_if(tools, [tool](const EditorTool* row) { return row->id == tool; });
    // Every enumerator has a row (the table test checks it), so `select` stands only for a value
    // outside the enumeration.
    return found != tools.end() ? **found : *tools.front();
}

const EditorTool* toolMaking(ElementKind kind)
{
    for (const EditorTool* row : editorTools())
        if (row->made.kind == kind) return row;
    return nullptr;
}

const KindBehavior& kindBehavior(ElementKind kind)
{
    if (const EditorTool* maker = toolMaking(kind)) return maker->made;
    for (const KindBehavior* row : kKindsWithoutTool)
        if (row->kind == kind) return *row;
    return kUnknownKind;
}

std::optional<AnnotationTool> styleToolFor(ElementKind kind)
{
    const EditorTool* maker = toolMaking(kind);
    if (!maker) return std::nullopt;
    return maker->made.styledBy.value_or(maker->id);
}

std::optional<annotation::AnnotationElement> toolDraft(AnnotationTool tool, annotation::Point start,
                                                       annotation::Point current,
                                                       const annotation::AnnotationStyle& style,
                                                       const QString& stepLabel, bool constrained,
                                                       bool fromCenter, const QUuid& id)
{
    const EditorTool& row = editorTool(tool);
    if (!row.draft) return std::nullopt;
    return row.draft(DraftInput{.start = start,
                                .current = current,
                                .style = style,
                                .stepLabel = stepLabel,
                                .constrained = constrained,
                                .fromCenter = fromCenter,
                                .id = id});
}

std::vector<annotation::Point> extendedStroke(const std::vector<annotation::Point>& points,
                                              annotation::Point current, bool constrained)
{
    using namespace annotation::ToolDraft;
    if (!constrained || points.empty()) {
        std::vector<annotation::Point> extended = points;
        extended.push_back(current);
        return extended;
    }
    const annotation::Point first = points.front();
    return {first, snappedToAngle(first, current, kSnapStepDegrees, kSnapToleranceDegrees)};
}

double draftBend(annotation::DraftBendGesture& gesture, annotation::Point from, annotation::Point to,
                 annotation::Point current, bool constrained)
{
    if (!constrained) return gesture.update(from, to, current);
    gesture.pinStraight(current);
    return 0;
}

QString toolNameKey(AnnotationTool tool)
{
    return QStringLiteral("annotation.tool.") + editorTool(tool).shortName.toString();
}

namespace tool_rows {

annotation::Geometry segmentDraft(const DraftInput& input)
{
    using namespace annotation::ToolDraft;
    const annotation::Point end = input.constrained ? snappedToAngle(input.start, input.current,
                                                                     kSnapStepDegrees, kSnapToleranceDegrees)
                                                    : input.current;
    return annotation::Geometry::segment(input.start, end);
}

annotation::Geometry boxDraft(const DraftInput& input)
{
    return annotation::Geometry::rect(
        annotation::ToolDraft::dragRect(input.start, input.current, input.constrained, input.fromCenter));
}

annotation::AnnotationElement made(const DraftInput& input, annotation::AnnotationKind kind,
                                   annotation::Geometry geometry)
{
    return annotation::AnnotationElement{input.id, std::move(kind), std::move(geometry), input.style};
}

void readEffectRim(const annotation::AnnotationStyle& style, ControlReadout& shown)
{
    shown.outline = style.textOutline;
}

void clearShadowSizes(annotation::AnnotationStyle& style)
{
    style.shadowRadius = std::nullopt;
    style.shadowOffset = std::nullopt;
}

void resetStroke(const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind)
{
    style.lineWidth = tool.defaultWidth.value_or(style.lineWidth);
    style.opacity = 1;
    style.dashed = false;
    style.shadow = false;
    style.dashLength = std::nullopt;
    clearShadowSizes(style);
    style.rotation = std::nullopt;
    style.midPoints = std::nullopt;
}

void readLettering(const annotation::AnnotationStyle& style, ControlReadout& shown)
{
    shown.textFontSize = style.fontSize;
    shown.outline = style.textOutline;
}

void readFontSize(const annotation::AnnotationStyle& style, ControlReadout& shown)
{
    shown.textFontSize = style.fontSize;
}

void resetLettering(const EditorTool&, annotation::AnnotationStyle& style, ElementKind kind)
{
    style.fontSize =
        editorTool(kind == ElementKind::stepBadge ? AnnotationTool::stepBadge : AnnotationTool::text)
            .defaultFontSize;
    style.opacity = 1;
    style.textOutline = true;
    style.shadow = false;
    style.outlineWidth = std::nullopt;
    clearShadowSizes(style);
    style.leaderWidth = std::nullopt;
    style.rotation = std::nullopt;
}

KindBehavior letteringMade(ElementKind kind)
{
    return {.kind = kind,
            .controls = {.color = true, .opacity = true, .text = true},
            .outline = OutlineSwitch::text,
            .scroll = ScrollProperty::fontSize,
            .hasLeader = true,
            .editsText = true,
            .readStyle = readLettering,
            .readResized = readFontSize};
}

void resetCensorControls(ControlReadout& shown)
{
    shown.mosaicBlockSize = style_values::kDefaultMosaicBlockSize;
    shown.blurRadius = style_values::kDefaultBlurRadius;
}

void resetCensor(const EditorTool&, annotation::AnnotationStyle& style, ElementKind kind)
{
    if (kind == ElementKind::mosaic)
        style.mosaicBlockSize = style_values::kDefaultMosaicBlockSize;
    else
        style.blurRadius = style_values::kDefaultBlurRadius;
    style.textOutline = false;
    style.shadow = false;
    style.outlineWidth = std::nullopt;
    clearShadowSizes(style);
    style.rotation = std::nullopt;
}

void styleCensor(annotation::AnnotationStyle& style, const ControlValues& controls)
{
    style.textOutline = controls.outline;
    style.cornerRadius = 0;
}

void readFill(const annotation::AnnotationStyle& style, ControlReadout& shown)
{
    shown.fill = style.fillColor.has_value();
}

void resetFilledShape(const EditorTool& tool, annotation::AnnotationStyle& style, ElementKind kind)
{
    resetStroke(tool, style, kind);
    style.fillColor = std::nullopt;
}

double effectOutlineWidth(const OutlineWidthInputs&)
{
    return annotation::AnnotationStyle::defaultStyle().lineWidth;
}

std::vector<QStringView> strokeHintRows(QStringView opacityRow)
{
    return {u"hint.stroke.draw", u"hint.shape.width", opacityRow, u"hint.shape.color", u"hint.shape.reset"};
}

} // namespace tool_rows

} // namespace tulvo::editor
