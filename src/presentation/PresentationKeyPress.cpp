#include "presentation/PresentationKeyPress.h"

#include "platform/SyntheticEvents.h"

#include <array>

namespace tulvo {

namespace {

struct CharacterKey {
    std::uint16_t keyCode;
    char16_t plain;
    char16_t shifted;
};

// The keys of the ANSI layout that type a character, by key code.
constexpr std::array<CharacterKey, 47> kCharacterKeys{{
    {0, u'a', u'A'},   {1, u's', u'S'},  {2, u'd', u'D'},   {3, u'f', u'F'},  {4, u'h', u'H'},
    {5, u'g', u'G'},   {6, u'z', u'Z'},  {7, u'x', u'X'},   {8, u'c', u'C'},  {9, u'v', u'V'},
    {11, u'b', u'B'},  {12, u'q', u'Q'}, {13, u'w', u'W'},  {14, u'e', u'E'}, {15, u'r', u'R'},
    {16, u'y', u'Y'},  {17, u't', u'T'}, {18, u'1', u'!'},  {19, u'2', u'@'}, {20, u'3', u'#'},
    {21, u'4', u'$'},  {22, u'6', u'^'}, {23, u'5', u'%'},  {24, u'=', u'+'}, {25, u'9', u'('},
    {26, u'7', u'&'},  {27, u'-', u'_'}, {28, u'8', u'*'},  {29, u'0', u')'}, {30, u']', u'}'},
    {31, u'o', u'O'},  {32, u'u', u'U'}, {33, u'[', u'{'},  {34, u'i', u'I'}, {35, u'p', u'P'},
    {37, u'l', u'L'},  {38, u'j', u'J'}, {39, u'\'', u'"'}, {40, u'k', u'K'}, {41, u';', u':'},
    {42, u'\\', u'|'}, {43, u',', u'<'}, {44, u'/', u'?'},  {45, u'n', u'N'}, {46, u'm', u'M'},
    {47, u'.', u'>'},  {50, u'`', u'~'},
}};

// Keys that type nothing, by Qt key.
constexpr std::array<std::pair<int, std::uint16_t>, 11> kCommandKeys{{
    {Qt::Key_Escape, KeyCodes::escape},
    {Qt::Key_Tab, KeyCodes::tab},
    {Qt::Key_Backtab, KeyCodes::tab},
    {Qt::Key_Backspace, KeyCodes::deleteBackward},
    {Qt::Key_Delete, 117},
    {Qt::Key_Return, KeyCodes::returnKey},
    {Qt::Key_Enter, KeyCodes::keypadEnter},
    {Qt::Key_Left, KeyCodes::leftArrow},
    {Qt::Key_Right, KeyCodes::rightArrow},
    {Qt::Key_Down, KeyCodes::downArrow},
    {Qt::Key_Up, KeyCodes::upArrow},
}};

std::uint64_t flagsOf(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= KeyFlags::shift;
    if (modifiers & Qt::ControlModifier) flags |= KeyFlags::command;
    if (modifiers & Qt::AltModifier) flags |= KeyFlags::option;
    if (modifiers & Qt::MetaModifier) flags |= KeyFlags::control;
    if (modifiers & Qt::KeypadModifier) flags |= PresentationKeyPress::kNumericPad;
    return flags;
}

} // namespace

PresentationKeyPress PresentationKeyPress::fromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    const std::uint64_t flags = flagsOf(modifiers);
    for (const auto& [qtKey, keyCode] : kCommandKeys)
        if (qtKey == key) return {keyCode, flags, {}};
    // Qt names the printable keys by their upper-case ASCII character.
    if (key > 0x20 && key < 0x7f) {
        const char16_t character = QChar(key).toLower().unicode();
        for (const CharacterKey& entry : kCharacterKeys)
            if (entry.plain == character || entry.shifted == character)
                return fromKeyCode(entry.keyCode, flags);
    }
    return {0, flags, {}};
}

PresentationKeyPress PresentationKeyPress::fromKeyCode(std::uint16_t keyCode, std::uint64_t flags)
{
    PresentationKeyPress press{keyCode, flags, {}};
    for (const CharacterKey& key : kCharacterKeys) {
        if (key.keyCode != keyCode) continue;
        press.characters = QString(QChar((flags & KeyFlags::shift) ? key.shifted : key.plain));
        break;
    }
    return press;
}

} // namespace tulvo
