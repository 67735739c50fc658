#include "recordingchrome/RecordingKeyDisplayTap.h"

#include "hotkeys/HotkeyBinding.h"

#include <array>
#include <utility>

namespace tulvo {

namespace {

constexpr std::uint64_t kShortcutModifiers = KeyFlags::command | KeyFlags::option | KeyFlags::control;
constexpr std::uint64_t kAllModifiers = kShortcutModifiers | KeyFlags::shift;

// Keys shown by name, in the desktop's (Qt's) key names.
constexpr std::array<std::pair<std::uint16_t, const char*>, 27> kSpecialKeyNames{{
    {KeyCodes::returnKey, "Return"},
    {KeyCodes::keypadEnter, "Enter"},
    {KeyCodes::tab, "Tab"},
    {KeyCodes::space, "Space"},
    {KeyCodes::deleteBackward, "Backspace"},
    {117, "Del"},
    {KeyCodes::escape, "Esc"},
    {KeyCodes::leftArrow, "Left"},
    {KeyCodes::rightArrow, "Right"},
    {KeyCodes::upArrow, "Up"},
    {KeyCodes::downArrow, "Down"},
    {KeyCodes::home, "Home"},
    {KeyCodes::end, "End"},
    {KeyCodes::pageUp, "PgUp"},
    {KeyCodes::pageDown, "PgDown"},
    {122, "F1"},
    {120, "F2"},
    {99, "F3"},
    {118, "F4"},
    {96, "F5"},
    {97, "F6"},
    {98, "F7"},
    {100, "F8"},
    {101, "F9"},
    {109, "F10"},
    {103, "F11"},
    {111, "F12"},
}};

// A plain space typed into text.
const QString kVisibleSpace = QStringLiteral("\u2423");

const char* specialKeyName(std::uint16_t keyCode)
{
    for (const auto& [code, name] : kSpecialKeyNames)
        if (code == keyCode) return name;
    return nullptr;
}

// Text that prints: no control characters (what Ctrl turns a letter into) and not blank.
bool isPrintable(const QString& text)
{
    if (text.trimmed().isEmpty()) return false;
    for (const QChar character : text)
        if (character.category() == QChar::Other_Control) return false;
    return true;
}

// What the key types without modifiers, as the key-code table names it: empty when it is not one
// character.
QString unmodifiedCharacter(std::uint16_t keyCode)
{
    const QString label = hotkey_binding::keyLabel(keyCode);
    return label.size() == 1 ? label : QString();
}

} // namespace

RecordingKeyDisplayTap::RecordingKeyDisplayTap(std::unique_ptr<KeyEventMonitoring> monitor,
                                               std::shared_ptr<PasswordEntryProbing> probe,
                                               std::shared_ptr<const Clock> clock)
    : m_monitor(std::move(monitor)), m_probe(std::move(probe)), m_clock(std::move(clock))
{
}

RecordingKeyDisplayTap::~RecordingKeyDisplayTap()
{
    stop();
}

bool RecordingKeyDisplayTap::start()
{
    stop();
    m_lastFlags = 0;
    m_clearedAt = -1;
    m_running = m_monitor->start([this](const ObservedEvent& event) { handle(event); });
    return m_running;
}

void RecordingKeyDisplayTap::stop()
{
    if (!m_running) return;
    m_monitor->stop();
    m_running = false;
}

std::optional<RecordingKeyDisplayTap::Combo> RecordingKeyDisplayTap::combo(const ObservedEvent& event)
{
    if (event.type != ObservedEvent::Type::keyDown) return std::nullopt;
    const bool shortcut = (event.flags & kShortcutModifiers) != 0;
    if (!shortcut && event.keyCode == KeyCodes::space) return Combo{kVisibleSpace, true};

    QString prefix = modifierNames(event.flags);
    if (!prefix.isEmpty()) prefix += u'+';
    if (const char* name = specialKeyName(event.keyCode)) return Combo{prefix + QLatin1String(name), false};

    const QString base = unmodifiedCharacter(event.keyCode);
    if (shortcut) {
        const QString character = base.isEmpty() && isPrintable(event.text) ? event.text : base;
        if (character.isEmpty()) return std::nullopt;
        return Combo{prefix + character.toUpper(), false};
    }
    const QString typed = isPrintable(event.text) ? event.text : base;
    if (typed.isEmpty()) return std::nullopt;
    return Combo{typed.toUpper(), true};
}

QString RecordingKeyDisplayTap::modifierNames(std::uint64_t flags)
{
    static constexpr std::array<std::pair<std::uint64_t, const char*>, 4> kNames{{
        {KeyFlags::command, "Ctrl"},
        {KeyFlags::option, "Alt"},
        {KeyFlags::shift, "Shift"},
        {KeyFlags::control, "Super"},
    }};
    QString names;
    for (const auto& [flag, name] : kNames) {
        if (!(flags & flag)) continue;
        if (!names.isEmpty()) names += u'+';
        names += QLatin1String(name);
    }
    return names;
}

void RecordingKeyDisplayTap::handle(const ObservedEvent& event)
{
    if (event.userData == EventTags::holdMarker) return;
    if (event.type == ObservedEvent::Type::flagsChanged) {
        const std::uint64_t flags = event.flags & kAllModifiers;
        const bool pressed = (flags & ~m_lastFlags) != 0;
        m_lastFlags = flags;
        if (!pressed) return;
        m_clearedAt = -1;
        if (onCombo) onCombo(modifierNames(flags), false);
        return;
    }
    const auto shown = combo(event);
    if (!shown) return;
    if (!shown->isPlain) {
        m_clearedAt = -1;
    } else if (passwordMayBeTyped()) {
        return;
    }
    if (onCombo) onCombo(shown->text, shown->isPlain);
}

// Characters may be part of a password: asked only for them, so shortcuts cost no probe.
bool RecordingKeyDisplayTap::passwordMayBeTyped()
{
    if (m_monitor->isSecureEventInputEnabled()) {
        m_clearedAt = -1;
        return true;
    }
    const double now = m_clock ? m_clock->uptime() : 0;
    if (m_clock && m_clearedAt >= 0 && now - m_lastTypedAt <= kRunGapSeconds &&
        now - m_clearedAt <= kMaxAnswerAgeSeconds) {
        m_lastTypedAt = now;
        return false;
    }
    const bool mayBe = m_probe->passwordMayBeTyped();
    m_clearedAt = mayBe || !m_clock ? -1 : now;
    m_lastTypedAt = now;
    return mayBe;
}

} // namespace tulvo
