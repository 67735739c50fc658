#pragma once

// What the settings window's search finds on the capture pages (screenshot, recording, audio, pin)
// and on the translation page: one row per setting, by its texts' keys (the title, further texts that
// also find it), fixed search words in English and Chinese, and the page and group a hit opens. The
// window localises the rows, leaves out those of sections it does not show and lists them before the
// entries of the other pages.

#include "product/BuildTarget.h"
#include "settingswindow/SettingsPageContribution.h"

#include <vector>

namespace tulvo {

// The rows in their fixed order, leaving out those the build `target` does not offer (each row also
// carries its condition, so that the index applies it again to the target it searches for, and the
// feature of its page). The effects row names the effects the target's recordings offer. The
// language packs' row comes with the translation page, which knows whether the desktop translates on
// the device. Made afresh on every call.
std::vector<SettingsSearchRow> captureSettingsSearchRows(const BuildTarget& target = BuildTarget::current());

} // namespace tulvo
