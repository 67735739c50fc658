#pragma once

// The palette of a window in the program's look: its settings, its editor, and the dialogs and
// menus they open, which are windows of their own and do not take their opener's palette by
// themselves.

#include "ui/PanelTheme.h"

#include <QPalette>

namespace tulvo {

// `base` with every role a window, its fields, buttons and selections use taken from `theme`.
QPalette themedWindowPalette(const PanelTheme& theme, QPalette base);

} // namespace tulvo
