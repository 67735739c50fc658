#include "screenshotoverlay/HintPanelModel.h"

#include "HintPanelStates.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ShippedLocalization.h"
#include "screenshotoverlay/ModeCommandsRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::hint_panel_model_test {

using overlay_testing::everyHintPanelState;

using annotation::AnnotationKind;
using annotation::AnnotationTool;
using Mode = ScreenshotOverlay::Mode;

std::vector<QString> keyList(std::initializer_list<const char*> names)
{
    std::vector<QString> result;
    for (const char* name : names)
        result.push_back(QString::fromLatin1(name));
    return result;
}

TEST(HintPanelModel, IdleHintsFollowTheModeAndWhetherElementsCanBePicked)
{
    const HintPanelKeys annotate = hintPanelKeys(HintPanelState::idle(Mode::annotate), true);
    EXPECT_EQ(annotate.titleKey, QStringLiteral("hint.title.select.annotate"));
    EXPECT_EQ(annotate.rowKeys, keyList({"hint.idle.candidates", "hint.idle.element", "hint.idle.color",
                                         "hint.idle.loupe", "hint.idle.cancel"}));
    EXPECT_EQ(annotate.modes, CaptureModeTarget::annotate);

    const HintPanelKeys text = hintPanelKeys(HintPanelState::idle(Mode::captureText), false);
    EXPECT_EQ(text.titleKey, QStringLiteral("hint.title.select.captureText"));
    EXPECT_EQ(text.rowKeys, keyList({"hint.idle.candidates", "hint.idle.loupe", "hint.idle.cancel"}));
    EXPECT_EQ(text.modes, CaptureModeTarget::captureText);

    const HintPanelKeys translate = hintPanelKeys(HintPanelState::idle(Mode::translate), true);
    EXPECT_EQ(translate.titleKey, QStringLiteral("hint.title.select.translate"));
    EXPECT_EQ(translate.rowKeys,
              keyList({"hint.idle.candidates", "hint.idle.element", "hint.idle.loupe", "hint.idle.cancel"}));
    EXPECT_EQ(translate.modes, CaptureModeTarget::translate);

    EXPECT_EQ(hintPanelKeys(HintPanelState::idle(Mode::annotate), false).rowKeys,
              keyList({"hint.idle.candidates", "hint.idle.color", "hint.idle.loupe", "hint.idle.cancel"}));
}

TEST(HintPanelModel, OnlyIdleHintsCarryTheModeChips)
{
    for (const HintPanelState& state : everyHintPanelState()) {
        const bool idle = state.kind() == HintPanelState::Case::idle;
        EXPECT_EQ(hintPanelKeys(state, true).modes.has_value(), idle) << static_cast<int>(state.kind());
    }
}

TEST(HintPanelModel, ThePointerHintsOfferRemovingWindowsOnlyWhenThereAreAny)
{
    const HintPanelKeys removable = hintPanelKeys(HintPanelState::pointer(true), true);
    EXPECT_EQ(removable.titleKey, QStringLiteral("hint.title.pointer"));
    EXPECT_EQ(removable.rowKeys,
              keyList({"hint.pointer.nudge", "hint.pointer.zoom", "hint.pointer.addWindow",
                       "hint.pointer.removeWindow", "hint.pointer.reframe", "hint.pointer.confirm"}));
    EXPECT_EQ(hintPanelKeys(HintPanelState::pointer(false), true).rowKeys,
              keyList({"hint.pointer.nudge", "hint.pointer.zoom", "hint.pointer.addWindow",
                       "hint.pointer.reframe", "hint.pointer.confirm"}));
}

TEST(HintPanelModel, SelectionHintsDependOnTheElementsKind)
{
    const HintPanelKeys generic = hintPanelKeys(HintPanelState::selected(SelectedHint::generic()), true);
    EXPECT_EQ(generic.titleKey, QStringLiteral("hint.title.selected.generic"));
    EXPECT_EQ(generic.titleArgumentKey, std::nullopt);
    EXPECT_EQ(generic.rowKeys,
              keyList({"hint.sel.size", "hint.sel.rotate", "hint.sel.nudge", "hint.sel.color",
                       "hint.sel.layer", "hint.sel.delete", "hint.sel.duplicate", "hint.sel.deselect"}));

    const HintPanelKeys text =
        hintPanelKeys(HintPanelState::selected(SelectedHint::forKind(AnnotationKind::Case::text)), true);
    EXPECT_EQ(text.titleKey, QStringLiteral("hint.title.selected"));
    EXPECT_EQ(text.titleArgumentKey, QStringLiteral("annotation.tool.text"));
    EXPECT_EQ(text.rowKeys, keyList({"hint.sel.size", "hint.sel.rotate", "hint.sel.nudge", "hint.sel.color",
                                     "hint.sel.layer", "hint.sel.delete", "hint.sel.duplicate",
                                     "hint.sel.editText", "hint.sel.deselect"}));

    const HintPanelKeys magnifier =
        hintPanelKeys(HintPanelState::selected(SelectedHint::forKind(AnnotationKind::Case::magnifier)), true);
    EXPECT_EQ(magnifier.rowKeys, keyList({"hint.sel.size", "hint.sel.lensPan", "hint.sel.lensZoom",
                                          "hint.sel.nudge", "hint.sel.color", "hint.sel.layer",
                                          "hint.sel.delete", "hint.sel.duplicate", "hint.sel.deselect"}));
}

TEST(HintPanelModel, AnElementsKindGivesItsTitleAndWhatCanBeDoneWithIt)
{
    struct Case {
        std::optional<AnnotationKind::Case> kind;
        std::optional<QString> titleKey;
        bool editableText;
        bool isMagnifier;
    };
    const auto key = [](const char* name) { return std::optional<QString>(QString::fromLatin1(name)); };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, false, false},
        {AnnotationKind::Case::text, key("annotation.tool.text"), true, false},
        {AnnotationKind::Case::stepBadge, key("annotation.tool.step"), true, false},
        {AnnotationKind::Case::watermark, key("annotation.tool.watermark"), true, false},
        {AnnotationKind::Case::image, key("annotation.tool.image"), false, false},
        {AnnotationKind::Case::translatedText, key("annotation.translate"), false, false},
        {AnnotationKind::Case::arrow, key("annotation.tool.arrow"), false, false},
        {AnnotationKind::Case::line, key("annotation.tool.line"), false, false},
        {AnnotationKind::Case::rectangle, key("annotation.tool.rectangle"), false, false},
        {AnnotationKind::Case::ellipse, key("annotation.tool.ellipse"), false, false},
        {AnnotationKind::Case::freehand, key("annotation.tool.pen"), false, false},
        {AnnotationKind::Case::highlighter, key("annotation.tool.highlighter"), false, false},
        {AnnotationKind::Case::mosaic, key("annotation.tool.mosaic"), false, false},
        {AnnotationKind::Case::blur, key("annotation.tool.blur"), false, false},
        {AnnotationKind::Case::magnifier, key("annotation.tool.magnifier"), false, true},
        {AnnotationKind::Case::spotlight, key("annotation.tool.spotlight"), false, false},
    };
    for (const Case& c : cases) {
        const SelectedHint hint = SelectedHint::forKind(c.kind);
        EXPECT_EQ(hint, (SelectedHint{.titleToolKey = c.titleKey,
                                      .editableText = c.editableText,
                                      .isMagnifier = c.isMagnifier}))
            << (c.kind ? static_cast<int>(*c.kind) : -1);
    }
    EXPECT_EQ(SelectedHint::forKind(std::nullopt), SelectedHint::generic());
}

TEST(HintPanelModel, ToolHintsNameTheToolAndListItsAdjustments)
{
    const HintPanelKeys select = hintPanelKeys(HintPanelState::tool(AnnotationTool::select), true);
    EXPECT_EQ(select.titleKey, QStringLiteral("hint.title.pointer"));
    EXPECT_EQ(select.titleArgumentKey, std::nullopt);
    EXPECT_TRUE(select.rowKeys.empty());

    struct Case {
        AnnotationTool tool;
        const char* nameKey;
        std::vector<QString> rows;
    };
    const std::vector<Case> cases{
        {AnnotationTool::arrow, "annotation.tool.arrow",
         keyList({"hint.stroke.draw", "hint.shape.width", "hint.shape.opacity", "hint.shape.color",
                  "hint.shape.reset"})},
        {AnnotationTool::freehand, "annotation.tool.pen",
         keyList({"hint.stroke.draw", "hint.shape.width", "hint.stroke.opacity.pen", "hint.shape.color",
                  "hint.shape.reset"})},
        {AnnotationTool::ellipse, "annotation.tool.ellipse",
         keyList({"hint.shape.opacity", "hint.shape.width", "hint.shape.color", "hint.shape.reset"})},
        {AnnotationTool::spotlight, "annotation.tool.spotlight",
         keyList({"hint.shape.opacity", "hint.shape.width", "hint.shape.reset"})},
        {AnnotationTool::stepBadge, "annotation.tool.step",
         keyList({"hint.text.size", "hint.shape.color", "hint.shape.reset"})},
        {AnnotationTool::blur, "annotation.tool.blur",
         keyList({"hint.mask.draw", "hint.mask.size", "hint.shape.reset"})},
        {AnnotationTool::magnifier, "annotation.tool.magnifier", keyList({"hint.lens.zoom"})},
        {AnnotationTool::crop, "annotation.tool.crop", keyList({"hint.crop.draw"})},
    };
    for (const Case& c : cases) {
        const HintPanelKeys keys = hintPanelKeys(HintPanelState::tool(c.tool), true);
        EXPECT_EQ(keys.titleKey, QStringLiteral("hint.title.tool"));
        EXPECT_EQ(keys.titleArgumentKey, QString::fromLatin1(c.nameKey));
        EXPECT_EQ(keys.rowKeys, c.rows) << c.nameKey;
    }
}

TEST(HintPanelModel, AHintTextSplitsAtItsFirstBar)
{
    using Row = HintPanelContent::Row;
    EXPECT_EQ(Row::fromText(QStringLiteral("Cancel|Esc")), (Row{.text = "Cancel", .key = "Esc"}));
    EXPECT_EQ(Row::fromText(QStringLiteral("Layer|Ctrl+]|Ctrl+[")),
              (Row{.text = "Layer", .key = "Ctrl+]|Ctrl+["}));
    EXPECT_EQ(Row::fromText(QStringLiteral("No key here")), (Row{.text = "No key here", .key = ""}));
    EXPECT_EQ(Row::fromText(QStringLiteral("|Esc")), (Row{.text = "", .key = "Esc"}));
}

TEST(HintPanelModel, ContentLooksTheKeysUpAndFillsTheTitleWithTheToolsName)
{
    const KeyLocalizer texts;
    const overlay_testing::ModeCommandsRig commands(true);
    const HintPanelContent tool = HintPanelContent::content(HintPanelState::tool(AnnotationTool::freehand),
                                                            true, &commands.registry, texts);
    EXPECT_EQ(tool.title, QStringLiteral("hint.title.tool|annotation.tool.pen"));
    ASSERT_EQ(tool.rows.size(), 5u);
    // A text without a bar (here the key itself, as for a key no table holds) has no key label.
    EXPECT_EQ(tool.rows.front(), (HintPanelContent::Row{.text = "hint.stroke.draw", .key = ""}));
    EXPECT_EQ(tool.modes, std::nullopt);

    const HintPanelContent idle =
        HintPanelContent::content(HintPanelState::idle(Mode::captureText), false, &commands.registry, texts);
    EXPECT_EQ(idle.title, QStringLiteral("hint.title.select.captureText"));
    EXPECT_EQ(idle.rows.size(), 3u);
    EXPECT_EQ(idle.modes, CaptureModeTarget::captureText);
}

TEST(HintPanelModel, EqualStatesGiveEqualContentAndDifferentStatesDiffer)
{
    const KeyLocalizer texts;
    const overlay_testing::ModeCommandsRig commands(true);
    const std::vector<HintPanelState> states = everyHintPanelState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(HintPanelContent::content(states[i], true, &commands.registry, texts),
                  HintPanelContent::content(states[i], true, &commands.registry, texts));
        EXPECT_EQ(states[i], states[i]);
    }
    EXPECT_NE(HintPanelState::idle(Mode::annotate), HintPanelState::idle(Mode::captureText));
    EXPECT_NE(HintPanelState::pointer(true), HintPanelState::pointer(false));
    EXPECT_NE(HintPanelState::tool(AnnotationTool::arrow), HintPanelState::tool(AnnotationTool::line));
    EXPECT_NE(HintPanelState::selected(SelectedHint::generic()),
              HintPanelState::selected(SelectedHint::forKind(AnnotationKind::Case::arrow)));
    EXPECT_NE(HintPanelState::dragging(), HintPanelState::elementPick());
}

TEST(HintPanelModel, EveryHintHasAnEnglishTextAndEveryRowAKeyLabel)
{
    const auto english = testing::shippedLocalization();
    for (const HintPanelState& state : everyHintPanelState()) {
        const HintPanelKeys keys = hintPanelKeys(state, true);
        EXPECT_NE(english->string(keys.titleKey), keys.titleKey);
        if (keys.titleArgumentKey) {
            EXPECT_NE(english->string(*keys.titleArgumentKey), *keys.titleArgumentKey);
        }
        for (const QString& key : keys.rowKeys) {
            EXPECT_NE(english->string(key), key);
            EXPECT_FALSE(HintPanelContent::Row::fromText(english->string(key)).key.isEmpty())
                << key.toStdString();
        }
    }
    const overlay_testing::ModeCommandsRig commands(true);
    const CaptureModeShortcuts offered = CaptureModeShortcuts::offered(&commands.registry);
    for (const CaptureModeShortcut& row : offered.rows())
        EXPECT_NE(english->string(row.titleKey), row.titleKey);

    const HintPanelContent selectedText =
        HintPanelContent::content(HintPanelState::selected(SelectedHint::forKind(AnnotationKind::Case::text)),
                                  true, &commands.registry, *english);
    EXPECT_EQ(selectedText.title, QStringLiteral("Text selected"));
    EXPECT_EQ(selectedText.rows.back(), (HintPanelContent::Row{.text = "Deselect", .key = "Esc"}));
}

// A row that tells an overlay command's key goes with its command; the others stay.
TEST(HintPanelModel, AKeyRowAndTheFooterShowOnlyWhileTheirCommandsAreRegistered)
{
    CommandRegistry registry;
    const auto only = [&registry](std::initializer_list<const char16_t*> ids) {
        std::vector<Command> commands;
        for (const char16_t* id : ids) {
            Command command;
            command.id = QString::fromUtf16(id);
            command.scope = CommandScope::overlay;
            command.run = [] {};
            commands.push_back(std::move(command));
        }
        return registry.add(std::move(commands));
    };
    const HintPanelKeys idle = hintPanelKeys(HintPanelState::idle(Mode::annotate), true);
    const KeyLocalizer texts;
    {
        // One of a row's two keys keeps it.
        const Subscription some = only({u"overlay.cancel", u"overlay.wholeScreen"});
        EXPECT_EQ(offeredHintKeys(idle, &registry).rowKeys,
                  keyList({"hint.idle.candidates", "hint.idle.element", "hint.idle.cancel"}));
        EXPECT_EQ(
            HintPanelContent::content(HintPanelState::idle(Mode::annotate), true, &registry, texts).footer,
            QString());
    }
    {
        const Subscription toggle = only({u"overlay.toggleHints", u"overlay.take"});
        EXPECT_EQ(offeredHintKeys(idle, &registry).rowKeys, keyList({"hint.idle.element"}));
        EXPECT_EQ(
            HintPanelContent::content(HintPanelState::idle(Mode::annotate), true, &registry, texts).footer,
            QStringLiteral("hint.footer"));
        EXPECT_EQ(offeredHintKeys(hintPanelKeys(HintPanelState::pointer(false), true), &registry).rowKeys,
                  hintPanelKeys(HintPanelState::pointer(false), true).rowKeys);
    }
    // Without a registry nothing answers a key: only the rows of drags, clicks and the wheel stay.
    EXPECT_EQ(offeredHintKeys(hintPanelKeys(HintPanelState::elementPick(), true), nullptr).rowKeys,
              keyList({"hint.element.level", "hint.element.capture"}));
    EXPECT_FALSE(offersHintFooter(nullptr));
}

// With every overlay command registered the panel shows every row it did before.
TEST(HintPanelModel, TheProgramsOverlayCommandsOfferEveryRow)
{
    const overlay_testing::ModeCommandsRig commands(true);
    for (const HintPanelState& state : everyHintPanelState())
        EXPECT_EQ(offeredHintKeys(hintPanelKeys(state, true), &commands.registry), hintPanelKeys(state, true))
            << static_cast<int>(state.kind());
    EXPECT_TRUE(offersHintFooter(&commands.registry));
}

} // namespace tulvo::hint_panel_model_test
