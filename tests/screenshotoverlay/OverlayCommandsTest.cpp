#include "screenshotoverlay/OverlayCommands.h"

#include "OverlayStateFixture.h"

#include <gtest/gtest.h>

namespace tulvo {

using overlay_testing::OverlayStateFixture;
using Mode = ScreenshotOverlay::Mode;

class OverlayCommandsTest : public OverlayStateFixture {};

TEST_F(OverlayCommandsTest, AModeCommandSwitchesTheOverlayInFrontWhileItIsChoosing)
{
    const CommandRegistry& registry = textModes.registry;
    const Command* text = registry.find(u"overlay.mode.text");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isEnabled()) << "no overlay open";

    // One overlay per display; the one opened last is in front.
    auto left = makeState({.withRecognizer = true});
    auto right = makeState({.withRecognizer = true});
    EXPECT_TRUE(text->isEnabled());
    EXPECT_FALSE(text->isChecked());
    EXPECT_TRUE(registry.trigger(u"overlay.mode.text"));
    EXPECT_EQ(right->mode(), Mode::captureText);
    EXPECT_EQ(left->mode(), Mode::annotate);
    EXPECT_TRUE(text->isChecked());

    // A key taken by an overlay brings it to the front.
    EXPECT_TRUE(left->keyPressed(key(Qt::Key_S, {}, CaptureModeKeyCodes::s)));
    EXPECT_FALSE(text->isChecked());
    EXPECT_TRUE(registry.trigger(u"overlay.mode.text"));
    EXPECT_EQ(left->mode(), Mode::captureText);

    // An overlay that is done switches no more; one that goes is no longer in front.
    left->cancel();
    EXPECT_FALSE(text->isEnabled());
    left.reset();
    EXPECT_TRUE(text->isEnabled());
    right.reset();
    EXPECT_FALSE(registry.trigger(u"overlay.mode.text"));
}

TEST_F(OverlayCommandsTest, TheModeKeysTextIsTheUSLetterOfItsPositionWithoutModifiers)
{
    EXPECT_EQ(OverlayCommands::modeKeyText(key(Qt::Key_D, {}, CaptureModeKeyCodes::e)), QStringLiteral("E"));
    EXPECT_EQ(OverlayCommands::modeKeyText(key(Qt::Key_S)), QStringLiteral("S"));
    EXPECT_EQ(OverlayCommands::modeKeyText(key(Qt::Key_S, Qt::AltModifier)), QString());
    // D's position carries no mode; a key without a letter is none.
    EXPECT_EQ(OverlayCommands::modeKeyText(key(Qt::Key_D, {}, 40)), QString());
    EXPECT_EQ(OverlayCommands::modeKeyText(key(Qt::Key_Escape)), QString());
}

} // namespace tulvo
