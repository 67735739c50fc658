#include "editorview/ToolShortcuts.h"

#include <gtest/gtest.h>

#include <set>

namespace tulvo::tool_shortcuts_testing {

using annotation::AnnotationTool;
using namespace tulvo::editorview;

struct KeyCase {
    AnnotationTool tool;
    std::optional<char16_t> key;
    const char* suffix;
};

const KeyCase kKeyCases[] = {
    {AnnotationTool::select, u'v', " (V)"},    {AnnotationTool::arrow, u'a', " (A)"},
    {AnnotationTool::line, u'l', " (L)"},      {AnnotationTool::rectangle, u'r', " (R)"},
    {AnnotationTool::ellipse, u'o', " (O)"},   {AnnotationTool::freehand, u'p', " (P)"},
    {AnnotationTool::highlighter, {}, ""},     {AnnotationTool::text, u't', " (T)"},
    {AnnotationTool::stepBadge, u'n', " (N)"}, {AnnotationTool::watermark, u'w', " (W)"},
    {AnnotationTool::mosaic, u'm', " (M)"},    {AnnotationTool::blur, u'b', " (B)"},
    {AnnotationTool::magnifier, u'g', " (G)"}, {AnnotationTool::spotlight, u's', " (S)"},
    {AnnotationTool::crop, u'c', " (C)"},
};

TEST(ToolShortcuts, EveryToolHasItsKeyAndSuffixAndTheKeyLeadsBack)
{
    std::set<QChar> seen;
    for (const KeyCase& expected : kKeyCases) {
        SCOPED_TRACE(rawName(expected.tool).toStdString());
        const std::optional<QChar> key = shortcutKey(expected.tool);
        ASSERT_EQ(key.has_value(), expected.key.has_value());
        EXPECT_EQ(shortcutSuffix(expected.tool), QString::fromLatin1(expected.suffix));
        if (!key) continue;
        EXPECT_EQ(*key, QChar(*expected.key));
        EXPECT_TRUE(key->isLower());
        EXPECT_TRUE(seen.insert(*key).second) << "two tools share a key";
        EXPECT_EQ(toolForShortcutKey(*key), expected.tool);
    }
    EXPECT_EQ(seen.size(), 14u);
}

TEST(ToolShortcuts, OnlyTheExactLowerCaseLetterFindsATool)
{
    const std::pair<QChar, std::optional<AnnotationTool>> cases[] = {
        {u'v', AnnotationTool::select},
        {u'c', AnnotationTool::crop},
        {u'g', AnnotationTool::magnifier},
        {u'n', AnnotationTool::stepBadge},
        {u'h', std::nullopt},
        {u'x', std::nullopt},
        {u'1', std::nullopt},
        {u' ', std::nullopt},
        {u'V', std::nullopt},
        {u'R', std::nullopt},
        {QChar(0), std::nullopt},
    };
    for (const auto& [key, tool] : cases)
        EXPECT_EQ(toolForShortcutKey(key), tool) << "key " << int(key.unicode());
}

} // namespace tulvo::tool_shortcuts_testing
