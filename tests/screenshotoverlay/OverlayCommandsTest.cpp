#include "screenshotoverlay/OverlayCommands.h"
#include "screenshotoverlay/CaptureModeShortcuts.h"

#include "OverlayStateFixture.h"
#include "fakes/ShippedLocalization.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

TEST_F(OverlayCommandsTest, AKeysTextNamesItsCommandsShortcut)
{
    struct Case {
        OverlayKey key;
        const char* text;
    };
    constexpr std::uint32_t positionD = 40;
    constexpr std::uint32_t positionC = 54;
    constexpr std::uint32_t positionMinus = 20;
    const Case cases[] = {
        {key(Qt::Key_Return, Qt::ShiftModifier), "Return"},
        {key(Qt::Key_Enter, Qt::KeypadModifier), "Return"},
        {key(Qt::Key_Escape), "Esc"},
        {key(Qt::Key_Backtab, Qt::ShiftModifier), "Tab"},
        {key(Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier), "Ctrl+/"},
        {key(Qt::Key_Slash, Qt::ControlModifier | Qt::AltModifier), ""},
        {key(Qt::Key_Slash), ""},
        // By position, whatever the layout calls the key and whatever is held.
        {key(Qt::Key_Z, Qt::ControlModifier, positionD), "D"},
        {key(Qt::Key_F), "F"},
        {key(Qt::Key_C, {}, positionC), "C"},
        {key(Qt::Key_C, Qt::ShiftModifier, positionC), "Shift+C"},
        {key(Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier, positionC), "Alt+C"},
        {key(Qt::Key_Plus, Qt::ShiftModifier, 21), "="},
        {key(Qt::Key_ssharp, {}, positionMinus), "-"},
        {key(Qt::Key_BracketLeft), "["},
        {key(Qt::Key_BracketRight, {}, 35), "]"},
        // Mode keys and keys of nothing.
        {key(Qt::Key_S, {}, CaptureModeKeyCodes::s), "S"},
        {key(Qt::Key_Left), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlayCommands::keyText(c.key), QString::fromLatin1(c.text)) << c.text;
}

// Every key the overlay answers besides the arrows is a registered command with an English label, and
// runs on the overlay in front without a key.
TEST_F(OverlayCommandsTest, TheSingleKeysAreCommandsThatRunOnTheOverlayInFront)
{
    const CommandRegistry& registry = shotMode.registry;
    for (const char16_t* id :
         {u"overlay.take", u"overlay.cancel", u"overlay.takeLastRegion", u"overlay.lastRegion",
          u"overlay.wholeScreen", u"overlay.copy", u"overlay.copyRGB", u"overlay.copyHSL",
          u"overlay.loupeZoomIn", u"overlay.loupeZoomOut", u"overlay.largerElement",
          u"overlay.smallerElement", u"overlay.toggleHints"}) {
        const Command* command = registry.find(id);
        ASSERT_NE(command, nullptr) << QString::fromUtf16(id).toStdString();
        EXPECT_EQ(command->feature, Feature::screenCapture) << command->id.toStdString();
        EXPECT_FALSE(command->isEnabled()) << command->id.toStdString() << ": no overlay open";
    }

    auto back = makeState();
    auto front = makeState();
    EXPECT_TRUE(registry.trigger(u"overlay.wholeScreen"));
    EXPECT_EQ(front->keyboardCandidate(), front->bounds());
    EXPECT_EQ(back->keyboardCandidate(), std::nullopt);
    // No loupe, no element mode: their keys cannot run and pass.
    EXPECT_FALSE(registry.find(u"overlay.loupeZoomIn")->isEnabled());
    EXPECT_FALSE(front->keyPressed(key(Qt::Key_Equal)));
    EXPECT_FALSE(front->keyPressed(key(Qt::Key_BracketRight)));

    EXPECT_TRUE(registry.trigger(u"overlay.cancel"));
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
    EXPECT_FALSE(registry.find(u"overlay.take")->isEnabled()) << "the overlay in front is done";
}

// Every command the overlay can have, with every feature there, is named in the shipped tables.
TEST_F(OverlayCommandsTest, EveryCommandsLabelIsInTheTables)
{
    overlay_testing::ModeCommandsRig everything(true, true, true, true);
    everything.runLeavingFeatures();
    const auto english = testing::shippedLocalization();
    const std::vector<const Command*> commands = everything.registry.inScope(CommandScope::overlay);
    EXPECT_EQ(CaptureModeShortcuts::offered(&everything.registry).rows().size(),
              CaptureModeShortcuts::all().rows().size())
        << "every mode key is registered";
    for (const Command* command : commands)
        EXPECT_NE(english->string(command->labelKey), command->labelKey) << command->id.toStdString();
}

// A and P close the overlay as Esc does and start audio recording or presentation; without the
// feature their keys pass and their chips are not offered.
TEST_F(OverlayCommandsTest, TheAudioAndPresentationKeysLeaveTheOverlayForTheirFeature)
{
    using overlay_testing::ModeCommandsRig;
    struct Case {
        const char* name;
        int qtKey;
        std::uint32_t keyCode;
        int ModeCommandsRig::*starts;
    };
    const Case cases[] = {
        {"audio", Qt::Key_A, CaptureModeKeyCodes::a, &ModeCommandsRig::audioStarts},
        {"presentation", Qt::Key_P, CaptureModeKeyCodes::p, &ModeCommandsRig::presentationStarts},
    };
    const auto chips = [this] {
        std::vector<CaptureModeTarget> targets;
        for (const CaptureModeShortcut& row : CaptureModeShortcuts::offered(&textModes.registry).rows())
            targets.push_back(row.target);
        return targets;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.outcomes.clear();
        textModes.other = {};
        textModes.audio = {};
        textModes.presentation = {};
        {
            auto state = makeState({.withRecognizer = true});
            EXPECT_FALSE(state->keyPressed(key(c.qtKey, {}, c.keyCode))) << "the feature is not running";
            EXPECT_TRUE(recorder.outcomes.empty());
            EXPECT_EQ(std::ranges::count(chips(), CaptureModeTarget::audio), 0);
        }
        textModes.runLeavingFeatures();
        textModes.audioStarts = textModes.presentationStarts = 0;
        const std::vector<CaptureModeTarget> offered = chips();
        EXPECT_EQ(std::vector(offered.end() - 2, offered.end()),
                  (std::vector{CaptureModeTarget::audio, CaptureModeTarget::presentation}));

        auto state = makeState({.withRecognizer = true});
        EXPECT_TRUE(state->keyPressed(key(c.qtKey, {}, c.keyCode)));
        ASSERT_EQ(recorder.outcomes.size(), 1u);
        EXPECT_TRUE(recorder.outcomes.front().result.isCancelled());
        EXPECT_EQ(textModes.*c.starts, 1);
        EXPECT_EQ(textModes.audioStarts + textModes.presentationStarts, 1) << "only its own feature";
        EXPECT_FALSE(textModes.registry.find(CaptureModeShortcuts::all().shortcut(c.keyCode)->commandId())
                         ->isEnabled())
            << "the overlay is done";
    }
}

TEST_F(OverlayCommandsTest, WithoutTheOverlaysCommandsItsKeysPass)
{
    auto state = makeState({.withCommands = false});
    for (const OverlayKey& pressed : {key(Qt::Key_Escape), key(Qt::Key_Return), key(Qt::Key_Tab),
                                      key(Qt::Key_F), key(Qt::Key_Slash, Qt::ControlModifier)})
        EXPECT_FALSE(state->keyPressed(pressed)) << pressed.key;
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_EQ(state->keyboardCandidate(), std::nullopt);
    EXPECT_FALSE(settings.service->current<ScreenshotOverlaySettings>().hintPanelHidden);
}

} // namespace tulvo
