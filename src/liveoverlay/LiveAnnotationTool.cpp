#include "liveoverlay/LiveAnnotationTool.h"

namespace tulvo {

namespace {

struct ToolAttributes {
    QStringView shortcutKey;
    QStringView symbol;
    QStringView titleKey;
    double defaultLineWidth;
    std::optional<annotation::AnnotationTool> engineTool;
};

using annotation::AnnotationTool;

// One row per tool, in declaration order.
const std::array<ToolAttributes, 10> kAttributes{{
    {u"p", u"scribble", u"annotation.tool.pen", 4, AnnotationTool::freehand},
    {u"h", u"highlighter", u"annotation.tool.highlighter", 8, AnnotationTool::highlighter},
    {u"a", u"arrow.up.right", u"annotation.tool.arrow", 6, AnnotationTool::arrow},
    {u"l", u"line.diagonal", u"annotation.tool.line", 4, AnnotationTool::line},
    {u"r", u"rectangle", u"annotation.tool.rectangle", 4, AnnotationTool::rectangle},
    {u"o", u"circle", u"annotation.tool.ellipse", 4, AnnotationTool::ellipse},
    {u"t", u"character.cursor.ibeam", u"annotation.tool.text", 4, AnnotationTool::text},
    {u"n", u"number.circle", u"annotation.tool.step", 4, AnnotationTool::stepBadge},
    {u"q", u"cursorarrow.rays", u"present.tool.laser", 4, std::nullopt},
    {u"e", u"eraser", u"record.bar.eraser", 4, std::nullopt},
}};

const ToolAttributes& attributes(LiveAnnotationTool tool)
{
    return kAttributes.at(static_cast<std::size_t>(tool));
}

} // namespace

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
    return attributes(tool).engineTool.has_value();
}

std::optional<annotation::AnnotationTool> engineTool(LiveAnnotationTool tool)
{
    return attributes(tool).engineTool;
}

std::optional<LiveAnnotationTool> LiveTools::tool(QStringView key, std::span<const LiveAnnotationTool> tools)
{
    for (const LiveAnnotationTool candidate : tools)
        if (shortcutKey(candidate) == key) return candidate;
    return std::nullopt;
}

} // namespace tulvo
