#include "hotkeys/HotkeyBinding.h"

#include "localization/Localizer.h"
#include "platform/SyntheticEvents.h"

#include <QStringList>

#include <array>
#include <utility>

namespace tulvo::hotkey_binding {

namespace hotkey_binding_detail {

struct NamedKey {
    std::uint32_t keyCode;
    char16_t label;
};

// Letters and digits by the key they sit on in the ANSI layout.
constexpr auto kCharacterKeys = std::to_array<NamedKey>({
    {0, u'A'},  {1, u'S'},  {2, u'D'},  {3, u'F'},  {4, u'H'},  {5, u'G'},  {6, u'Z'},  {7, u'X'},
    {8, u'C'},  {9, u'V'},  {11, u'B'}, {12, u'Q'}, {13, u'W'}, {14, u'E'}, {15, u'R'}, {16, u'Y'},
    {17, u'T'}, {31, u'O'}, {32, u'U'}, {34, u'I'}, {35, u'P'}, {37, u'L'}, {38, u'J'}, {40, u'K'},
    {45, u'N'}, {46, u'M'}, {18, u'1'}, {19, u'2'}, {20, u'3'}, {21, u'4'}, {22, u'6'}, {23, u'5'},
    {25, u'9'}, {26, u'7'}, {28, u'8'}, {29, u'0'},
});

std::optional<char16_t> characterOf(std::uint32_t keyCode)
{
    for (const auto& key : kCharacterKeys)
        if (key.keyCode == keyCode) return key.label;
    return std::nullopt;
}

bool isPlain(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
           u == u'/' || u == u'\u2013' || u == u'+' || u == u'(' || u == u')';
}

// The modifiers' names in their order, each followed by "+".
QString modifierPrefix(bool ctrl, bool alt, bool shift, bool super)
{
    QString prefix;
    if (ctrl) prefix += QStringLiteral("Ctrl+");
    if (alt) prefix += QStringLiteral("Alt+");
    if (shift) prefix += QStringLiteral("Shift+");
    if (super) prefix += QStringLiteral("Super+");
    return prefix;
}

} // namespace hotkey_binding_detail

bool isValid(const GlobalHotkeyBinding& binding)
{
    return (binding.carbonModifiers & kRequiredModifiers) != 0;
}

bool sameKeys(const GlobalHotkeyBinding& one, const GlobalHotkeyBinding& other)
{
    return one.keyCode == other.keyCode &&
           (one.carbonModifiers & kAllModifiers) == (other.carbonModifiers & kAllModifiers);
}

QString keyLabel(std::uint32_t keyCode)
{
    if (const auto character = hotkey_binding_detail::characterOf(keyCode)) return QString(QChar(*character));
    switch (keyCode) {
    case KeyCodes::returnKey:
    case KeyCodes::keypadEnter: return QStringLiteral("Return");
    case KeyCodes::tab: return QStringLiteral("Tab");
    case KeyCodes::space: return QStringLiteral("Space");
    case KeyCodes::escape: return QStringLiteral("Esc");
    default: return QStringLiteral("Key") + QString::number(keyCode);
    }
}

QString displayName(std::uint32_t keyCode, std::uint32_t modifiers)
{
    return hotkey_binding_detail::modifierPrefix(
               modifiers & GlobalHotkeyBinding::kCommand, modifiers & GlobalHotkeyBinding::kOption,
               modifiers & GlobalHotkeyBinding::kShift, modifiers & GlobalHotkeyBinding::kControl) +
           keyLabel(keyCode);
}

QString keySequenceLabel(const QKeySequence& keys)
{
    QStringList combinations;
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        combinations << hotkey_binding_detail::modifierPrefix(modifiers.testFlag(Qt::ControlModifier),
                                                             modifiers.testFlag(Qt::AltModifier),
                                                             modifiers.testFlag(Qt::ShiftModifier),
                                                             modifiers.testFlag(Qt::MetaModifier)) +
                            QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    }
    return combinations.join(QStringLiteral(", "));
}

QString displayName(const GlobalHotkeyBinding& binding)
{
    return displayName(binding.keyCode, binding.carbonModifiers);
}

QString notSetLabel(const Localizer& texts)
{
    return texts.string(QStringLiteral("hotkey.notSet"));
}

QString settingsDisplayName(const std::optional<GlobalHotkeyBinding>& binding, const Localizer& texts)
{
    return binding ? displayName(*binding) : notSetLabel(texts);
}

std::uint32_t modifiersFromFlags(std::uint64_t flags)
{
    std::uint32_t modifiers = 0;
    if (flags & KeyFlags::command) modifiers |= GlobalHotkeyBinding::kCommand;
    if (flags & KeyFlags::shift) modifiers |= GlobalHotkeyBinding::kShift;
    if (flags & KeyFlags::option) modifiers |= GlobalHotkeyBinding::kOption;
    if (flags & KeyFlags::control) modifiers |= GlobalHotkeyBinding::kControl;
    return modifiers;
}

std::uint64_t flagsFromModifiers(std::uint32_t modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & GlobalHotkeyBinding::kCommand) flags |= KeyFlags::command;
    if (modifiers & GlobalHotkeyBinding::kShift) flags |= KeyFlags::shift;
    if (modifiers & GlobalHotkeyBinding::kOption) flags |= KeyFlags::option;
    if (modifiers & GlobalHotkeyBinding::kControl) flags |= KeyFlags::control;
    return flags;
}

QString menuKeyEquivalent(const GlobalHotkeyBinding& binding)
{
    if (const auto character = hotkey_binding_detail::characterOf(binding.keyCode))
        return QString(QChar(*character)).toLower();
    switch (binding.keyCode) {
    case KeyCodes::returnKey:
    case KeyCodes::keypadEnter: return QStringLiteral("\r");
    case KeyCodes::tab: return QStringLiteral("\t");
    case KeyCodes::space: return QStringLiteral(" ");
    case KeyCodes::escape: return QStringLiteral("\x1b");
    default: return {};
    }
}

QKeySequence menuKeySequence(const GlobalHotkeyBinding& binding)
{
    int key = 0;
    if (const auto character = hotkey_binding_detail::characterOf(binding.keyCode)) {
        key = *character; // Qt's key values of letters and digits are their upper-case characters
    } else {
        switch (binding.keyCode) {
        case KeyCodes::returnKey: key = Qt::Key_Return; break;
        case KeyCodes::keypadEnter: key = Qt::Key_Enter; break;
        case KeyCodes::tab: key = Qt::Key_Tab; break;
        case KeyCodes::space: key = Qt::Key_Space; break;
        case KeyCodes::escape: key = Qt::Key_Escape; break;
        default: return {};
        }
    }
    Qt::KeyboardModifiers modifiers;
    if (binding.carbonModifiers & GlobalHotkeyBinding::kCommand) modifiers |= Qt::ControlModifier;
    if (binding.carbonModifiers & GlobalHotkeyBinding::kOption) modifiers |= Qt::AltModifier;
    if (binding.carbonModifiers & GlobalHotkeyBinding::kShift) modifiers |= Qt::ShiftModifier;
    if (binding.carbonModifiers & GlobalHotkeyBinding::kControl) modifiers |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

bool isModifierKeyCode(std::uint32_t keyCode)
{
    return keyCode >= 54 && keyCode <= 63;
}

std::optional<GlobalHotkeyBinding> bindingForKeyDown(std::uint32_t keyCode, std::uint64_t flags)
{
    const GlobalHotkeyBinding binding{keyCode, modifiersFromFlags(flags)};
    if (!isValid(binding) || isModifierKeyCode(keyCode)) return std::nullopt;
    return binding;
}

QString spaced(const QString& label)
{
    QString result;
    result.reserve(label.size() * 2);
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (i > 0) {
            const QChar previous = label[i - 1];
            const QChar current = label[i];
            const bool bothPlain =
                hotkey_binding_detail::isPlain(previous) && hotkey_binding_detail::isPlain(current);
            if (!previous.isSpace() && !current.isSpace() && !bothPlain) result += QChar(0x2009);
        }
        result += label[i];
    }
    return result;
}

} // namespace tulvo::hotkey_binding
