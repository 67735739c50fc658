#include "liveoverlay/LiveTools.h"
#include "editor/EditorTool.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "liveoverlay/LiveSizePreset.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tulvo;
using annotation::AnnotationTool;

TEST(LiveTools, KeysPickOnlyListedToolsExactly)
{
    static constexpr AnnotationTool kEditorOnly[] = {AnnotationTool::mosaic, AnnotationTool::select};
    struct Case {
        QString key;
        std::span<const AnnotationTool> tools;
        std::optional<AnnotationTool> expected;
    };
    const Case cases[] = {
        {u"h"_qs, LiveTools::recordingTools, std::nullopt},
        {u"h"_qs, LiveTools::presentationTools, AnnotationTool::highlighter},
        {u"q"_qs, LiveTools::recordingTools, AnnotationTool::laser},
        {u"q"_qs, {}, std::nullopt},
        {u"E"_qs, LiveTools::presentationTools, std::nullopt},
        {u"e"_qs, LiveTools::presentationTools, AnnotationTool::eraser},
        {u"n"_qs, LiveTools::presentationTools, AnnotationTool::stepBadge},
        {u"o"_qs, LiveTools::recordingTools, std::nullopt},
        {u"pp"_qs, LiveTools::presentationTools, std::nullopt},
        {u""_qs, LiveTools::presentationTools, std::nullopt},
        // A tool live drawing does not offer has no live key, even when listed.
        {u"p"_qs, kEditorOnly, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveTools::tool(c.key, c.tools), c.expected) << c.key.toStdString();
}

TEST(LiveTools, EveryPresentationKeySelectsItsOwnTool)
{
    for (const AnnotationTool tool : LiveTools::presentationTools)
        EXPECT_EQ(LiveTools::tool(shortcutKey(tool), LiveTools::presentationTools), tool)
            << rawName(tool).toStdString();
}

TEST(LiveTools, AttributesFollowTheTable)
{
    EXPECT_FALSE(createsElement(AnnotationTool::laser));
    EXPECT_FALSE(createsElement(AnnotationTool::eraser));
    EXPECT_TRUE(createsElement(AnnotationTool::stepBadge));
    // Tools only the editor offers draw nothing live.
    EXPECT_FALSE(createsElement(AnnotationTool::mosaic));
    EXPECT_FALSE(createsElement(AnnotationTool::select));
    EXPECT_EQ(defaultLineWidth(AnnotationTool::arrow), 6);
    EXPECT_EQ(defaultLineWidth(AnnotationTool::highlighter), 8);
    EXPECT_EQ(defaultLineWidth(AnnotationTool::eraser), 4);
    EXPECT_EQ(titleKey(AnnotationTool::laser), u"present.tool.laser");
    EXPECT_EQ(titleKey(AnnotationTool::eraser), u"record.bar.eraser");
    EXPECT_EQ(hoverCursor(AnnotationTool::line), editor::ToolCursor::brush);
    EXPECT_EQ(hoverCursor(AnnotationTool::stepBadge), editor::ToolCursor::badge);

    std::vector<AnnotationTool> creating;
    for (const AnnotationTool tool : LiveTools::allCases)
        if (createsElement(tool)) creating.push_back(tool);
    EXPECT_EQ(creating,
              std::vector<AnnotationTool>(LiveTools::allCases.begin(), LiveTools::allCases.begin() + 8));
}

TEST(LiveTools, OneVocabularyWithTheEditor)
{
    // The drawing tools are the editor's; the laser and the eraser are in its vocabulary but only
    // live drawing offers them.
    for (const AnnotationTool tool : LiveTools::allCases) {
        EXPECT_TRUE(LiveTools::isLive(tool)) << rawName(tool).toStdString();
        EXPECT_EQ(editor::editorTool(tool).id, tool) << rawName(tool).toStdString();
        EXPECT_EQ(editor::editorTool(tool).liveOnly, !createsElement(tool)) << rawName(tool).toStdString();
    }
    for (const AnnotationTool editorOnly :
         {AnnotationTool::select, AnnotationTool::mosaic, AnnotationTool::watermark, AnnotationTool::crop})
        EXPECT_FALSE(LiveTools::isLive(editorOnly)) << rawName(editorOnly).toStdString();

    using Kind = annotation::AnnotationKind::Case;
    struct Case {
        Kind kind;
        std::optional<AnnotationTool> maker;
        bool lettering;
    };
    const Case cases[] = {
        {Kind::freehand, AnnotationTool::freehand, false},
        {Kind::highlighter, AnnotationTool::highlighter, false},
        {Kind::arrow, AnnotationTool::arrow, false},
        {Kind::text, AnnotationTool::text, true},
        {Kind::stepBadge, AnnotationTool::stepBadge, true},
        // Kinds only the editor makes, and kinds no tool makes, have no live tool.
        {Kind::watermark, std::nullopt, false},
        {Kind::mosaic, std::nullopt, false},
        {Kind::image, std::nullopt, false},
        {Kind::translatedText, std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LiveTools::making(c.kind), c.maker) << int(c.kind);
        if (c.maker) {
            EXPECT_EQ(isLettering(*c.maker), c.lettering) << int(c.kind);
        }
    }
    EXPECT_FALSE(isLettering(AnnotationTool::laser));
}

TEST(LiveTools, StoredNamesReadBackAndEditorNamesAreNotLiveNames)
{
    for (const AnnotationTool tool : LiveTools::allCases)
        EXPECT_EQ(LiveTools::named(LiveTools::storedName(tool)), tool) << rawName(tool).toStdString();
    EXPECT_EQ(LiveTools::storedName(AnnotationTool::freehand), u"pen"_qs);
    EXPECT_EQ(LiveTools::storedName(AnnotationTool::stepBadge), u"step"_qs);
    EXPECT_EQ(LiveTools::storedName(AnnotationTool::mosaic), QString());
    EXPECT_EQ(LiveTools::named(u"freehand"), std::nullopt);
    EXPECT_EQ(LiveTools::named(u"stepBadge"), std::nullopt);
    EXPECT_EQ(LiveTools::named(u"mosaic"), std::nullopt);
}

TEST(LiveAnnotationBackdrop, StoredNamesReadBackAndStrangersReadAsNone)
{
    for (const LiveAnnotationBackdrop backdrop : allCases<LiveAnnotationBackdrop>())
        EXPECT_EQ(backdropFromRaw(rawName(backdrop)), backdrop);
    EXPECT_EQ(rawName(LiveAnnotationBackdrop::whiteboard), u"whiteboard"_qs);
    EXPECT_EQ(backdropFromRaw(u"Dim"), LiveAnnotationBackdrop::none);
    EXPECT_EQ(backdropFromRaw(u""), LiveAnnotationBackdrop::none);
}

TEST(LiveSizePreset, ValuesAreTheRoundedMultipleOfTheBase)
{
    struct Case {
        LiveSizePreset preset;
        double base;
        double expected;
    };
    const Case cases[] = {
        {LiveSizePreset::thin, 5, 3},    {LiveSizePreset::thin, 6, 3},   {LiveSizePreset::heavy, 6, 18},
        {LiveSizePreset::thin, 8, 4},    {LiveSizePreset::heavy, 8, 24}, {LiveSizePreset::bold, 28, 56},
        {LiveSizePreset::regular, 4, 4}, {LiveSizePreset::thin, 18, 9},  {LiveSizePreset::heavy, 28, 84},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.preset, c.base), c.expected) << c.base;
}

TEST(LiveAnnotationToolbarModel, StartsWithPenRedAndNoBackdropAndPublishesEveryAssignment)
{
    LiveAnnotationToolbarModel model;
    EXPECT_EQ(model.tool(), AnnotationTool::freehand);
    EXPECT_EQ(model.color(), (annotation::RGBAColor{1.0, 0.23, 0.19, 1.0}));
    EXPECT_EQ(model.backdrop(), LiveAnnotationBackdrop::none);

    // The notice before a change sees the old value; the publisher sees the new one.
    std::vector<QString> heard;
    const Subscription before =
        model.willChange.subscribe([&] { heard.push_back(u"will:"_qs + rawName(model.tool())); });
    const Subscription tools =
        model.toolChanges.subscribe([&](AnnotationTool tool) { heard.push_back(rawName(tool)); });
    const Subscription backdrops = model.backdropChanges.subscribe(
        [&](LiveAnnotationBackdrop backdrop) { heard.push_back(rawName(backdrop)); });
    model.setTool(AnnotationTool::freehand);
    model.setTool(AnnotationTool::laser);
    model.setBackdrop(LiveAnnotationBackdrop::dim);
    EXPECT_EQ(heard, (std::vector<QString>{u"will:freehand"_qs, u"freehand"_qs, u"will:freehand"_qs,
                                           u"laser"_qs, u"will:laser"_qs, u"dim"_qs}));
}

TEST(LiveAnnotationToolbarModel, PaletteIsTheSixColoursInOrder)
{
    using namespace annotation::colors;
    const std::vector<annotation::RGBAColor> expected{red, yellow, green, blue, white, black};
    EXPECT_EQ(std::vector<annotation::RGBAColor>(LiveAnnotationToolbarModel::palette.begin(),
                                                 LiveAnnotationToolbarModel::palette.end()),
              expected);
    EXPECT_EQ(LiveAnnotationToolbarModel::palette[1], (annotation::RGBAColor{1.0, 0.8, 0.0, 1.0}));
}
