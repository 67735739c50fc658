#include "shell/PanelKeyTranslation.h"

#include "platform/SyntheticEvents.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace tulvo::panel_key_translation {

namespace {

// X servers number keys by the kernel's input codes plus 8 (the evdev keyboard driver of every current
// X server, Xvfb included). The top-row digits and the bracket keys, by place.
constexpr std::array<std::pair<quint32, std::uint16_t>, 12> kKeysByScanCode{{{10, 18},
                                                                             {11, 19},
                                                                             {12, 20},
                                                                             {13, 21},
                                                                             {14, 23},
                                                                             {15, 22},
                                                                             {16, 26},
                                                                             {17, 28},
                                                                             {18, 25},
                                                                             {19, 29},
                                                                             {34, panel_keys::leftBracket},
                                                                             {35, panel_keys::rightBracket}}};

std::uint16_t keyCodeOfQtKey(int key)
{
    switch (key) {
    case Qt::Key_Return: return KeyCodes::returnKey;
    case Qt::Key_Enter: return KeyCodes::keypadEnter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KeyCodes::tab;
    case Qt::Key_Escape: return KeyCodes::escape;
    case Qt::Key_Backspace: return KeyCodes::deleteBackward;
    case Qt::Key_Delete: return panel_keys::forwardDelete;
    case Qt::Key_Home: return KeyCodes::home;
    case Qt::Key_End: return KeyCodes::end;
    case Qt::Key_PageUp: return KeyCodes::pageUp;
    case Qt::Key_PageDown: return KeyCodes::pageDown;
    case Qt::Key_Left: return KeyCodes::leftArrow;
    case Qt::Key_Right: return KeyCodes::rightArrow;
    case Qt::Key_Down: return KeyCodes::downArrow;
    case Qt::Key_Up: return KeyCodes::upArrow;
    case Qt::Key_Space: return KeyCodes::space;
    default: return 0;
    }
}

} // namespace

PanelKeyPress translate(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    PanelKeyPress press;
    if (modifiers & Qt::ControlModifier) press.flags |= KeyFlags::command;
    if (modifiers & Qt::MetaModifier) press.flags |= KeyFlags::control;
    if (modifiers & Qt::AltModifier) press.flags |= KeyFlags::option;
    if (modifiers & Qt::ShiftModifier) press.flags |= KeyFlags::shift;
    press.keyCode = keyCodeOfQtKey(key);
    for (const auto& [scanCode, code] : kKeysByScanCode) {
        if (scanCode == nativeScanCode) press.keyCode = code;
    }
    // Qt names a printable key by the character it types with Shift applied (letters upper case);
    // special keys lie above the Unicode range and type nothing here.
    if (key >= 0x20 && key <= 0x10ffff && key != Qt::Key_unknown) {
        const char32_t character = static_cast<char32_t>(key);
        press.characters = QString::fromUcs4(&character, 1);
    }
    return press;
}

PanelKeyPress translate(const QKeyEvent& event)
{
    return translate(event.key(), event.modifiers(), event.nativeScanCode());
}

} // namespace tulvo::panel_key_translation
