#include "editorview/ToolShortcuts.h"

#include <array>
#include <utility>

namespace tulvo::editorview {

using annotation::AnnotationTool;

namespace {

// In the tools' declaration order, which is the order a key is looked up in.
constexpr std::array<std::pair<AnnotationTool, char16_t>, 15> kKeys{{
    {AnnotationTool::select, u'v'},
    {AnnotationTool::arrow, u'a'},
    {AnnotationTool::line, u'l'},
    {AnnotationTool::rectangle, u'r'},
    {AnnotationTool::ellipse, u'o'},
    {AnnotationTool::freehand, u'p'},
    {AnnotationTool::highlighter, u'\0'},
    {AnnotationTool::text, u't'},
    {AnnotationTool::stepBadge, u'n'},
    {AnnotationTool::watermark, u'w'},
    {AnnotationTool::mosaic, u'm'},
    {AnnotationTool::blur, u'b'},
    {AnnotationTool::magnifier, u'g'},
    {AnnotationTool::spotlight, u's'},
    {AnnotationTool::crop, u'c'},
}};

} // namespace

std::optional<QChar> shortcutKey(AnnotationTool tool)
{
    for (const auto& [candidate, key] : kKeys)
        if (candidate == tool) return key == u'\0' ? std::nullopt : std::optional<QChar>(QChar(key));
    return std::nullopt;
}

QString shortcutSuffix(AnnotationTool tool)
{
    const auto key = shortcutKey(tool);
    if (!key) return {};
    return QStringLiteral(" (") + key->toUpper() + QLatin1Char(')');
}

std::optional<AnnotationTool> toolForShortcutKey(QChar key)
{
    for (const auto& [tool, candidate] : kKeys) {
        if (candidate == u'\0') continue;
        if (QChar(candidate) == key) return tool;
    }
    return std::nullopt;
}

} // namespace tulvo::editorview
