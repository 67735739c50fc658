#include "hotkeys/HotkeyRecorder.h"

#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo::hotkey_recorder_test {

using B = GlobalHotkeyBinding;
using Trailing = HotkeyRecorder::TrailingControl;

class HotkeyRecorderTest : public ::testing::Test {
protected:
    QString text(const char* key) const { return texts->string(QString::fromLatin1(key)); }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    HotkeyRecorderGroup group;
    HotkeyRecorder recorder{"open", group, *texts, HotkeySettings::kDefaultOpenPanelHotkey};
};

TEST_F(HotkeyRecorderTest, CombinationsWithoutCtrlAltOrSuperAreRefused)
{
    struct Case {
        const char* name;
        std::uint16_t keyCode;
        std::uint64_t flags;
        std::optional<B> recorded;
    };
    const Case cases[] = {
        {"K alone", 40, 0, std::nullopt},
        {"Shift+K", 40, KeyFlags::shift, std::nullopt},
        {"Caps Lock+K", 40, 0x10000, std::nullopt},
        {"Ctrl on a modifier key", 59, KeyFlags::command, std::nullopt},
        {"Super on the right Shift key", 60, KeyFlags::control, std::nullopt},
        {"Ctrl+Shift+K", 40, KeyFlags::command | KeyFlags::shift, B{40, 0x0300}},
        {"Alt+Space", 49, KeyFlags::option, B{49, B::kOption}},
        {"Super+Shift+2", 19, KeyFlags::control | KeyFlags::shift, B{19, 0x1200}},
    };
    for (const auto& c : cases) {
        recorder.setBinding(HotkeySettings::kDefaultOpenPanelHotkey);
        recorder.click();
        ASSERT_TRUE(recorder.isRecording()) << c.name;
        std::optional<std::optional<B>> edited;
        const auto connection = QObject::connect(&recorder, &HotkeyRecorder::bindingEdited,
                                                 [&](std::optional<B> binding) { edited = binding; });
        EXPECT_TRUE(recorder.keyDown(c.keyCode, c.flags)) << c.name;
        QObject::disconnect(connection);
        if (c.recorded) {
            EXPECT_EQ(recorder.binding(), c.recorded) << c.name;
            EXPECT_EQ(edited, std::optional<std::optional<B>>(c.recorded)) << c.name;
            EXPECT_FALSE(recorder.isRecording()) << c.name;
            EXPECT_EQ(recorder.errorMessage(), std::nullopt) << c.name;
        } else {
            EXPECT_EQ(recorder.binding(), HotkeySettings::kDefaultOpenPanelHotkey) << c.name;
            EXPECT_FALSE(edited) << c.name;
            EXPECT_TRUE(recorder.isRecording()) << c.name;
            EXPECT_EQ(recorder.errorMessage(), text("hotkey.needModifier")) << c.name;
            recorder.click(); // stops, and clears the refusal
            EXPECT_EQ(recorder.errorMessage(), std::nullopt) << c.name;
        }
    }
}

TEST_F(HotkeyRecorderTest, ARefusalStaysUntilAValidCombination)
{
    recorder.click();
    recorder.keyDown(40, 0);
    EXPECT_EQ(recorder.errorMessage(), text("hotkey.needModifier"));
    recorder.keyDown(40, KeyFlags::command);
    EXPECT_EQ(recorder.binding(), (B{40, B::kCommand}));
    EXPECT_EQ(recorder.errorMessage(), std::nullopt);
    EXPECT_EQ(recorder.pillText(), "Ctrl+K");
}

TEST_F(HotkeyRecorderTest, EscapeCancelsWithAnyModifiers)
{
    recorder.setBinding(B{9, 0x0300});
    recorder.click();
    recorder.flagsChanged(KeyFlags::command);
    EXPECT_TRUE(recorder.keyDown(KeyCodes::escape, KeyFlags::command));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.binding(), (B{9, 0x0300}));
    EXPECT_EQ(recorder.preview(), std::nullopt);
    // Not recording: events pass on.
    EXPECT_FALSE(recorder.keyDown(40, KeyFlags::command));
    EXPECT_FALSE(recorder.flagsChanged(KeyFlags::command));
}

TEST_F(HotkeyRecorderTest, HeldModifiersShowWhileRecording)
{
    recorder.click();
    EXPECT_EQ(recorder.pillText(), text("hotkey.recording.short"));
    recorder.flagsChanged(KeyFlags::option);
    EXPECT_EQ(recorder.pillText(), "Alt+");
    recorder.flagsChanged(KeyFlags::option | KeyFlags::control);
    EXPECT_EQ(recorder.pillText(), "Alt+Super+");
    recorder.flagsChanged(0);
    EXPECT_EQ(recorder.pillText(), text("hotkey.recording.short"));
}

TEST_F(HotkeyRecorderTest, TrailingControlClearsOrRestoresTheDefault)
{
    recorder.setBinding(HotkeySettings::kDefaultOpenPanelHotkey);
    EXPECT_EQ(recorder.trailingControl(), Trailing::clear);
    recorder.clear();
    EXPECT_EQ(recorder.binding(), std::nullopt);
    EXPECT_EQ(recorder.pillText(), text("hotkey.notSet"));
    EXPECT_EQ(recorder.trailingControl(), Trailing::reset);
    recorder.setBinding(B{40, B::kCommand});
    EXPECT_EQ(recorder.trailingControl(), Trailing::reset);
    recorder.reset();
    EXPECT_EQ(recorder.binding(), HotkeySettings::kDefaultOpenPanelHotkey);
    recorder.click();
    EXPECT_EQ(recorder.trailingControl(), Trailing::none);

    HotkeyRecorder plain("plain", group, *texts);
    EXPECT_EQ(plain.trailingControl(), Trailing::none);
    plain.setBinding(B{40, B::kCommand});
    EXPECT_EQ(plain.trailingControl(), Trailing::clear);
}

TEST_F(HotkeyRecorderTest, StartingAnotherRecorderStopsTheFirst)
{
    HotkeyRecorder other("pin", group, *texts);
    recorder.click();
    recorder.flagsChanged(KeyFlags::command);
    ASSERT_TRUE(recorder.preview());
    other.click();
    EXPECT_TRUE(other.isRecording());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.preview(), std::nullopt);
    EXPECT_FALSE(recorder.keyDown(40, KeyFlags::command));
    EXPECT_TRUE(other.keyDown(40, KeyFlags::command));
    EXPECT_EQ(other.binding(), (B{40, B::kCommand}));
    EXPECT_EQ(recorder.binding(), std::nullopt);
}

} // namespace tulvo::hotkey_recorder_test
