#include "liveoverlay/LiveAnnotationTool.h"

#include <algorithm>

namespace tulvo {

namespace {

struct ToolAttributes {
    QStringView shortcutKey;
    QStringView symbol;
    QStringView titleKey;
    double defaultLineWidth;
    editor::ToolCursor cursor;
};

using editor::ToolCursor;

// One row per tool, in the order of LiveTools::allCases.
const std::array<ToolAttributes, 10> kAttributes{{
    {u"p", u"scribble", u"annotation.tool.pen", 4, ToolCursor::brush},
    {u"h", u"highlighter", u"annotation.tool.highlighter", 8, ToolCursor::brush},
    {u"a", u"arrow.up.right", u"annotation.tool.arrow", 6, ToolCursor::crosshair},
    {u"l", u"line.diagonal", u"annotation.tool.line", 4, ToolCursor::brush},
    {u"r", u"rectangle", u"annotation.tool.rectangle", 4, ToolCursor::crosshair},
    {u"o", u"circle", u"annotation.tool.ellipse", 4, ToolCursor::crosshair},
    {u"t", u"character.cursor.ibeam", u"annotation.tool.text", 4, ToolCursor::textBeam},
    {u"n", u"number.circle", u"annotation.tool.step", 4, ToolCursor::badge},
    {u"q", u"cursorarrow.rays", u"present.tool.laser", 4, ToolCursor::crosshair},
    {u"e", u"eraser", u"record.bar.eraser", 4, ToolCursor::crosshair},
}};

const ToolAttributes& attributes(LiveAnnotationTool tool)
{
    const auto found = std::ranges::find(LiveTools::allCases, tool);
    return kAttributes.at(static_cast<std::size_t>(found - LiveTools::allCases.begin()));
}

} // namespace

std::optional<LiveAnnotationTool> LiveAnnotationTool::drawing(annotation::AnnotationTool tool)
{
    for (const LiveAnnotationTool candidate : LiveTools::allCases)
        if (candidate.editorTool() == tool) return candidate;
    return std::nullopt;
}

QStringView shortcutKey(LiveAnnotationTool tool)
{
    return attributes(tool).shortcutKey;
}

QStringView symbol(LiveAnnotationTool tool)
{
    return attributes(tool).symbol;
}

QStringView titleKey(LiveAnnotationTool tool)
{
    return attributes(tool).titleKey;
}

double defaultLineWidth(LiveAnnotationTool tool)
{
    return attributes(tool).defaultLineWidth;
}

bool createsElement(LiveAnnotationTool tool)
{
    return tool.editorTool().has_value();
}

std::optional<annotation::AnnotationTool> engineTool(LiveAnnotationTool tool)
{
    return tool.editorTool();
}

editor::ToolCursor hoverCursor(LiveAnnotationTool tool)
{
    return attributes(tool).cursor;
}

bool isLettering(LiveAnnotationTool tool)
{
    const std::optional<annotation::AnnotationTool> drawn = tool.editorTool();
    return drawn && editor::editorTool(*drawn).made.scroll == editor::ScrollProperty::fontSize;
}

std::optional<LiveAnnotationTool> LiveTools::tool(QStringView key, std::span<const LiveAnnotationTool> tools)
{
    for (const LiveAnnotationTool candidate : tools)
        if (shortcutKey(candidate) == key) return candidate;
    return std::nullopt;
}

std::optional<LiveAnnotationTool> LiveTools::making(annotation::AnnotationKind::Case kind)
{
    const editor::EditorTool* maker = editor::toolMaking(kind);
    return maker ? LiveAnnotationTool::drawing(maker->id) : std::nullopt;
}

} // namespace tulvo
