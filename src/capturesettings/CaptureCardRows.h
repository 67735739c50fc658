#pragma once

// The capture card's settings: the row with the switch that turns the card on or off (shared by the
// screenshot, recording and audio pages, all bound to the one ScreenCaptureSettings::cardEnabled), and the
// screenshot page's capture card group, which adds the corner and the dismiss-time pickers while the
// card is on. Both follow the settings record while they live, so a switch flipped on one page shows
// on the others. Main thread.

#include <array>
#include <cstdint>

class QWidget;

namespace tulvo {

class SettingsGroupView;
class SettingsRootView;
class SettingsRow;

namespace capture_card_rows {
// The dismiss times offered, in seconds, in order; 0 = never.
inline constexpr std::array<std::int64_t, 5> kDismissChoices{0, 5, 10, 20, 60};
// Object names of the controls, for the pages' accessors and the tests.
inline constexpr auto kSwitchName = "captureCardSwitch";
inline constexpr auto kCornerPickerName = "captureCardCornerPicker";
inline constexpr auto kDismissPickerName = "captureCardDismissPicker";
} // namespace capture_card_rows

// The "card.enabled" row; its switch (a SettingsSwitch named kSwitchName) writes
// ScreenCaptureSettings::cardEnabled and shows every later change of it.
SettingsRow* captureCardToggleRow(SettingsRootView& root, QWidget* parent = nullptr);

// The group (anchor captureCard): the toggle row, then, only while the card is on, the corner row and
// the dismiss row (QComboBoxes named kCornerPickerName and kDismissPickerName). A stored value that
// is none of a picker's choices shows no item selected and is not rewritten.
SettingsGroupView* captureCardGroup(SettingsRootView& root, QWidget* parent = nullptr);

} // namespace tulvo
