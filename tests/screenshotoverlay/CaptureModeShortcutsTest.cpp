#include "screenshotoverlay/CaptureModeShortcuts.h"

#include "screenshotoverlay/ModeCommandsRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::capture_mode_shortcuts_test {

using Target = CaptureModeTarget;

std::vector<Target> targets(const CaptureModeShortcuts& shortcuts)
{
    std::vector<Target> result;
    for (const CaptureModeShortcut& row : shortcuts.rows())
        result.push_back(row.target);
    return result;
}

TEST(CaptureModeShortcuts, TheFullTableKeepsTheChipOrderAndUsesUSKeyPositions)
{
    struct Row {
        Target target;
        char letter;
        std::uint32_t keyCode;
        const char* titleKey;
    };
    // X11 key codes of the US keyboard's S, R, L, T, E, A and P keys.
    const std::vector<Row> expected{
        {Target::annotate, 's', 39, "capture.mode.shot"},
        {Target::record, 'r', 27, "capture.mode.record"},
        {Target::scrollCapture, 'l', 46, "capture.mode.scroll"},
        {Target::translate, 't', 28, "capture.mode.translate"},
        {Target::captureText, 'e', 26, "capture.mode.text"},
        {Target::audio, 'a', 38, "capture.mode.audio"},
        {Target::presentation, 'p', 33, "capture.mode.present"},
    };
    const std::span<const CaptureModeShortcut> rows = CaptureModeShortcuts::all().rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].target, expected[i].target) << i;
        EXPECT_EQ(rows[i].key, QLatin1Char(expected[i].letter)) << i;
        EXPECT_EQ(rows[i].keyCode, expected[i].keyCode) << i;
        EXPECT_EQ(rows[i].titleKey, QString::fromLatin1(expected[i].titleKey)) << i;
        EXPECT_EQ(rows[i].keyLabel(), QString(QLatin1Char(expected[i].letter)).toUpper()) << i;
        EXPECT_EQ(rows[i].startsImmediately(), i >= 5) << i;
    }
    EXPECT_EQ(CaptureModeShortcuts::all().immediateGroupStart(), 5u);
}

TEST(CaptureModeShortcuts, KeysAndTargetsFindTheirRows)
{
    const CaptureModeShortcuts& all = CaptureModeShortcuts::all();
    EXPECT_EQ(all.shortcut(CaptureModeKeyCodes::s)->target, Target::annotate);
    EXPECT_EQ(all.shortcut(CaptureModeKeyCodes::e)->target, Target::captureText);
    // D (40) is no mode key; it is left to the overlay's other keys.
    EXPECT_EQ(all.shortcut(std::uint32_t{40}), std::nullopt);
    EXPECT_EQ(all.shortcut(Target::record)->key, QLatin1Char('r'));
    EXPECT_EQ(all.shortcut(Target::audio)->keyCode, CaptureModeKeyCodes::a);
}

TEST(CaptureModeShortcuts, OnlyTheModesWhoseCommandsAreRegisteredAreOffered)
{
    overlay_testing::ModeCommandsRig withText(true);
    const CaptureModeShortcuts today = CaptureModeShortcuts::offered(&withText.registry);
    EXPECT_EQ(targets(today), (std::vector<Target>{Target::annotate, Target::captureText}));
    EXPECT_EQ(today.immediateGroupStart(), std::nullopt);
    EXPECT_EQ(today.shortcut(CaptureModeKeyCodes::r), std::nullopt);
    EXPECT_EQ(today.shortcut(Target::audio), std::nullopt);
    EXPECT_EQ(today.shortcut(CaptureModeKeyCodes::e)->target, Target::captureText);
    const Command* text = withText.registry.find(u"overlay.mode.text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->scope, CommandScope::overlay);
    // The overlay's own mode, run by screen capture (the text capture shortcut is another command).
    EXPECT_EQ(text->feature, Feature::screenCapture);
    EXPECT_EQ(text->defaultShortcut, QStringLiteral("E"));
    EXPECT_EQ(today.shortcut(Target::captureText)->titleKey, text->labelKey);
    EXPECT_EQ(today.shortcut(Target::captureText)->symbol, text->symbol);

    // Without text recognition there is no text mode.
    const overlay_testing::ModeCommandsRig withoutText(false);
    EXPECT_EQ(targets(CaptureModeShortcuts::offered(&withoutText.registry)),
              std::vector<Target>{Target::annotate});
    EXPECT_TRUE(CaptureModeShortcuts::offered(nullptr).rows().empty());

    // With scrolling capture, L takes its place between S and E, and only with it.
    const overlay_testing::ModeCommandsRig withScroll(true, true);
    const CaptureModeShortcuts scrolling = CaptureModeShortcuts::offered(&withScroll.registry);
    EXPECT_EQ(targets(scrolling),
              (std::vector<Target>{Target::annotate, Target::scrollCapture, Target::captureText}));
    EXPECT_EQ(scrolling.shortcut(CaptureModeKeyCodes::l)->target, Target::scrollCapture);
    const Command* scroll = withScroll.registry.find(u"overlay.mode.scroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->feature, Feature::scrollingCapture);
    EXPECT_EQ(scroll->defaultShortcut, QStringLiteral("L"));
    EXPECT_EQ(withText.registry.find(u"overlay.mode.scroll"), nullptr);

    // Audio recording and presentation, once their modules run, take their places in the table's
    // order.
    withText.runLeavingFeatures();
    const CaptureModeShortcuts everything = CaptureModeShortcuts::offered(&withText.registry);
    EXPECT_EQ(targets(everything), (std::vector<Target>{Target::annotate, Target::captureText, Target::audio,
                                                        Target::presentation}));
    EXPECT_EQ(everything.immediateGroupStart(), 2u);
}

TEST(CaptureModeShortcuts, TargetsMapToTheOverlaysModes)
{
    EXPECT_EQ(captureModeTarget(ScreenshotOverlay::Mode::annotate), Target::annotate);
    EXPECT_EQ(captureModeTarget(ScreenshotOverlay::Mode::captureText), Target::captureText);
    EXPECT_EQ(overlayMode(Target::annotate), ScreenshotOverlay::Mode::annotate);
    EXPECT_EQ(overlayMode(Target::captureText), ScreenshotOverlay::Mode::captureText);
    EXPECT_EQ(captureModeTarget(ScreenshotOverlay::Mode::scrollCapture), Target::scrollCapture);
    EXPECT_EQ(overlayMode(Target::scrollCapture), ScreenshotOverlay::Mode::scrollCapture);
    EXPECT_EQ(captureModeTarget(ScreenshotOverlay::Mode::record), Target::record);
    EXPECT_EQ(overlayMode(Target::record), ScreenshotOverlay::Mode::record);
    EXPECT_EQ(captureModeTarget(ScreenshotOverlay::Mode::translate), Target::translate);
    EXPECT_EQ(overlayMode(Target::translate), ScreenshotOverlay::Mode::translate);
    EXPECT_EQ(overlayMode(Target::audio), std::nullopt);
}

TEST(CaptureModeShortcuts, TheTranslateChipIsOfferedOnlyWhereRegionsCanBeTranslated)
{
    const overlay_testing::ModeCommandsRig translating(true, false, true);
    const CaptureModeShortcuts offered = CaptureModeShortcuts::offered(&translating.registry);
    EXPECT_EQ(targets(offered),
              (std::vector<Target>{Target::annotate, Target::translate, Target::captureText}));
    EXPECT_EQ(offered.shortcut(CaptureModeKeyCodes::t)->target, Target::translate);
    const Command* translate = translating.registry.find(u"overlay.mode.translate");
    ASSERT_NE(translate, nullptr);
    EXPECT_EQ(translate->feature, Feature::translation);
    EXPECT_EQ(translate->defaultShortcut, QStringLiteral("T"));
    EXPECT_EQ(translate->labelKey, QStringLiteral("capture.mode.translate"));

    const overlay_testing::ModeCommandsRig without(true);
    EXPECT_EQ(without.registry.find(u"overlay.mode.translate"), nullptr);
    EXPECT_EQ(CaptureModeShortcuts::offered(&without.registry).shortcut(CaptureModeKeyCodes::t),
              std::nullopt);
}

TEST(CaptureModeShortcuts, AModeKeyCountsOnlyWithoutModifiers)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool takes;
    };
    const std::vector<Case> cases{
        {Qt::NoModifier, true},          {Qt::KeypadModifier, true},
        {Qt::GroupSwitchModifier, true}, {Qt::ShiftModifier, false},
        {Qt::ControlModifier, false},    {Qt::AltModifier, false},
        {Qt::MetaModifier, false},       {Qt::KeypadModifier | Qt::ShiftModifier, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takesModeKey(c.modifiers), c.takes) << c.modifiers.toInt();
}

} // namespace tulvo::capture_mode_shortcuts_test
