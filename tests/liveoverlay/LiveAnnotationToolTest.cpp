#include "liveoverlay/LiveAnnotationTool.h"
#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "liveoverlay/LiveSizePreset.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tulvo;
using annotation::AnnotationTool;

TEST(LiveAnnotationTool, KeysPickOnlyListedToolsExactly)
{
    struct Case {
        QString key;
        std::span<const LiveAnnotationTool> tools;
        std::optional<LiveAnnotationTool> expected;
    };
    const Case cases[] = {
        {u"h"_qs, LiveTools::recordingTools, std::nullopt},
        {u"h"_qs, LiveTools::presentationTools, LiveAnnotationTool::highlighter},
        {u"q"_qs, LiveTools::recordingTools, LiveAnnotationTool::laser},
        {u"q"_qs, {}, std::nullopt},
        {u"E"_qs, LiveTools::presentationTools, std::nullopt},
        {u"e"_qs, LiveTools::presentationTools, LiveAnnotationTool::eraser},
        {u"n"_qs, LiveTools::presentationTools, LiveAnnotationTool::step},
        {u"o"_qs, LiveTools::recordingTools, std::nullopt},
        {u"pp"_qs, LiveTools::presentationTools, std::nullopt},
        {u""_qs, LiveTools::presentationTools, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveTools::tool(c.key, c.tools), c.expected) << c.key.toStdString();
}

TEST(LiveAnnotationTool, EveryPresentationKeySelectsItsOwnTool)
{
    for (const LiveAnnotationTool tool : LiveTools::presentationTools)
        EXPECT_EQ(LiveTools::tool(shortcutKey(tool), LiveTools::presentationTools), tool)
            << rawName(tool).toStdString();
}

TEST(LiveAnnotationTool, AttributesFollowTheTable)
{
    EXPECT_EQ(engineTool(LiveAnnotationTool::laser), std::nullopt);
    EXPECT_EQ(engineTool(LiveAnnotationTool::eraser), std::nullopt);
    EXPECT_FALSE(createsElement(LiveAnnotationTool::laser));
    EXPECT_FALSE(createsElement(LiveAnnotationTool::eraser));
    EXPECT_EQ(engineTool(LiveAnnotationTool::step), AnnotationTool::stepBadge);
    EXPECT_EQ(engineTool(LiveAnnotationTool::pen), AnnotationTool::freehand);
    EXPECT_EQ(defaultLineWidth(LiveAnnotationTool::arrow), 6);
    EXPECT_EQ(defaultLineWidth(LiveAnnotationTool::highlighter), 8);
    EXPECT_EQ(defaultLineWidth(LiveAnnotationTool::eraser), 4);
    EXPECT_EQ(titleKey(LiveAnnotationTool::laser), u"present.tool.laser");
    EXPECT_EQ(titleKey(LiveAnnotationTool::eraser), u"record.bar.eraser");
    EXPECT_EQ(rawName(LiveAnnotationTool::step), u"step"_qs);

    std::vector<LiveAnnotationTool> creating;
    for (const LiveAnnotationTool tool : LiveTools::allCases)
        if (createsElement(tool)) creating.push_back(tool);
    EXPECT_EQ(creating,
              std::vector<LiveAnnotationTool>(LiveTools::allCases.begin(), LiveTools::allCases.begin() + 8));
}

TEST(LiveAnnotationTool, DrawingToolsAreTheEditorsOwn)
{
    for (const LiveAnnotationTool tool : LiveTools::allCases) {
        const std::optional<AnnotationTool> drawn = tool.editorTool();
        EXPECT_EQ(drawn.has_value(), !tool.liveOnlyTool().has_value()) << rawName(tool).toStdString();
        if (drawn) {
            EXPECT_EQ(LiveAnnotationTool::drawing(*drawn), tool) << rawName(tool).toStdString();
        }
    }
    for (const AnnotationTool editorOnly :
         {AnnotationTool::select, AnnotationTool::mosaic, AnnotationTool::crop})
        EXPECT_EQ(LiveAnnotationTool::drawing(editorOnly), std::nullopt) << rawName(editorOnly).toStdString();

    using Kind = annotation::AnnotationKind::Case;
    struct Case {
        Kind kind;
        std::optional<LiveAnnotationTool> maker;
        bool lettering;
    };
    const Case cases[] = {
        {Kind::freehand, LiveAnnotationTool::pen, false},
        {Kind::highlighter, LiveAnnotationTool::highlighter, false},
        {Kind::arrow, LiveAnnotationTool::arrow, false},
        {Kind::text, LiveAnnotationTool::text, true},
        {Kind::stepBadge, LiveAnnotationTool::step, true},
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
    EXPECT_FALSE(isLettering(LiveAnnotationTool::laser));
}

TEST(LiveAnnotationTool, StoredNamesReadBackAndEditorNamesAreNotLiveNames)
{
    for (const LiveAnnotationTool tool : LiveTools::allCases)
        EXPECT_EQ(fromRaw<LiveAnnotationTool>(rawName(tool)), tool) << rawName(tool).toStdString();
    EXPECT_EQ(rawName(LiveAnnotationTool::pen), u"pen"_qs);
    EXPECT_EQ(fromRaw<LiveAnnotationTool>(u"freehand"), std::nullopt);
    EXPECT_EQ(fromRaw<LiveAnnotationTool>(u"stepBadge"), std::nullopt);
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
    EXPECT_EQ(model.tool(), LiveAnnotationTool::pen);
    EXPECT_EQ(model.color(), (annotation::RGBAColor{1.0, 0.23, 0.19, 1.0}));
    EXPECT_EQ(model.backdrop(), LiveAnnotationBackdrop::none);

    // The notice before a change sees the old value; the publisher sees the new one.
    std::vector<QString> heard;
    const Subscription before =
        model.willChange.subscribe([&] { heard.push_back(u"will:"_qs + rawName(model.tool())); });
    const Subscription tools =
        model.toolChanges.subscribe([&](LiveAnnotationTool tool) { heard.push_back(rawName(tool)); });
    const Subscription backdrops = model.backdropChanges.subscribe(
        [&](LiveAnnotationBackdrop backdrop) { heard.push_back(rawName(backdrop)); });
    model.setTool(LiveAnnotationTool::pen);
    model.setTool(LiveAnnotationTool::laser);
    model.setBackdrop(LiveAnnotationBackdrop::dim);
    EXPECT_EQ(heard, (std::vector<QString>{u"will:pen"_qs, u"pen"_qs, u"will:pen"_qs, u"laser"_qs,
                                           u"will:laser"_qs, u"dim"_qs}));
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
