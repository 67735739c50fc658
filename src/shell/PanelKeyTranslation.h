#pragma once

// A Qt key press as the panel's shortcut router reads it: the key code of the physical key, what it
// types without Command, Control and Option, and the modifier flags in the bindings' vocabulary
// (Ctrl is Command, Super is Control, Alt is Option).

#include "shell/PanelShortcutRouter.h"

#include <QtGlobal>

class QKeyEvent;

namespace tulvo::panel_key_translation {

// `key` and `modifiers` as QKeyEvent reports them; `nativeScanCode` is the X key code of the key
// (0 when unknown). The digit and bracket keys are recognised by their place on the keyboard, so
// Command-Shift-1 and Command-Shift-[ work whatever those keys type.
PanelKeyPress translate(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
PanelKeyPress translate(const QKeyEvent& event);

} // namespace tulvo::panel_key_translation
