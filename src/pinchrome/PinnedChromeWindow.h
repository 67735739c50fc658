#pragma once

// What the windows floating around a pin share: frameless top-levels above other windows that never
// take the keyboard nor activate the program, see-through outside what they draw. X11 has no child
// windows that follow a parent, so the pin's owner moves them along with the pin. Main thread.

class QWidget;

namespace tulvo::PinnedChromeWindow {

// The window flags and attributes of a chrome window; `inputTransparent` for those that let every
// click through to the windows below.
void prepare(QWidget& window, bool inputTransparent);

} // namespace tulvo::PinnedChromeWindow
