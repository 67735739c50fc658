#include "liveoverlay/LiveTools.h"

#include <algorithm>

namespace tulvo {

using annotation::AnnotationTool;
using editor::ToolCursor;

namespace {

struct LiveToolRow {
    AnnotationTool tool;
    QStringView storedName;
    QStringView shortcutKey;
    QStringView symbol;
    QStringView titleKey;
    double defaultLineWidth;
    ToolCursor cursor;
};

// One row per live tool, in the order of LiveTools::allCases.
constexpr std::array<LiveToolRow, 10> kRows{{
    {AnnotationTool::freehand, u"pen", u"p", u"scribble", u"annotation.tool.pen", 4, ToolCursor::brush},
    {AnnotationTool::highlighter, u"highlighter", u"h", u"highlighter", u"annotation.tool.highlighter", 8,
     ToolCursor::brush},
    {AnnotationTool::arrow, u"arrow", u"a", u"arrow.up.right", u"annotation.tool.arrow", 6,
     ToolCursor::crosshair},
    {AnnotationTool::line, u"line", u"l", u"line.diagonal", u"annotation.tool.line", 4, ToolCursor::brush},
    {AnnotationTool::rectangle, u"rectangle", u"r", u"rectangle", u"annotation.tool.rectangle", 4,
     ToolCursor::crosshair},
    {AnnotationTool::ellipse, u"ellipse", u"o", u"circle", u"annotation.tool.ellipse", 4,
     ToolCursor::crosshair},
    {AnnotationTool::text, u"text", u"t", u"character.cursor.ibeam", u"annotation.tool.text", 4,
     ToolCursor::textBeam},
    {AnnotationTool::stepBadge, u"step", u"n", u"number.circle", u"annotation.tool.step", 4,
     ToolCursor::badge},
    {AnnotationTool::laser, u"laser", u"q", u"cursorarrow.rays", u"present.tool.laser", 4,
     ToolCursor::crosshair},
    {AnnotationTool::eraser, u"eraser", u"e", u"eraser", u"record.bar.eraser", 4, ToolCursor::crosshair},
}};

const LiveToolRow* findRow(AnnotationTool tool)
{
    const auto found = std::ranges::find(kRows, tool, &LiveToolRow::tool);
    return found == kRows.end() ? nullptr : &*found;
}

const LiveToolRow& row(AnnotationTool tool)
{
    const LiveToolRow* found = findRow(tool);
    return found ? *found : kRows.front();
}

} // namespace

bool LiveTools::isLive(AnnotationTool tool)
{
    return findRow(tool) != nullptr;
}

QStringView LiveTools::storedName(AnnotationTool tool)
{
    const LiveToolRow* found = findRow(tool);
    return found ? found->storedName : QStringView();
}

std::optional<AnnotationTool> LiveTools::named(QStringView name)
{
    for (const LiveToolRow& candidate : kRows)
        if (candidate.storedName == name) return candidate.tool;
    return std::nullopt;
}

std::optional<AnnotationTool> LiveTools::tool(QStringView key, std::span<const AnnotationTool> tools)
{
    for (const AnnotationTool candidate : tools)
        if (isLive(candidate) && shortcutKey(candidate) == key) return candidate;
    return std::nullopt;
}

std::optional<AnnotationTool> LiveTools::making(annotation::AnnotationKind::Case kind)
{
    const editor::EditorTool* maker = editor::toolMaking(kind);
    if (!maker || !isLive(maker->id)) return std::nullopt;
    return maker->id;
}

QStringView shortcutKey(AnnotationTool tool)
{
    return row(tool).shortcutKey;
}

QStringView symbol(AnnotationTool tool)
{
    return row(tool).symbol;
}

QStringView titleKey(AnnotationTool tool)
{
    return row(tool).titleKey;
}

double defaultLineWidth(AnnotationTool tool)
{
    return row(tool).defaultLineWidth;
}

bool createsElement(AnnotationTool tool)
{
    return LiveTools::isLive(tool) && editor::editorTool(tool).made.kind.has_value();
}

ToolCursor hoverCursor(AnnotationTool tool)
{
    return row(tool).cursor;
}

bool isLettering(AnnotationTool tool)
{
    return editor::editorTool(tool).made.scroll == editor::ScrollProperty::fontSize;
}

} // namespace tulvo
