#include "expansion/KeystrokeTap.h"

#include <QTextBoundaryFinder>

namespace tulvo {

namespace keystroke_tap_detail {

bool isResetKey(std::uint16_t keyCode)
{
    switch (keyCode) {
    case KeyCodes::returnKey:
    case KeyCodes::tab:
    case KeyCodes::space:
    case KeyCodes::escape:
    case KeyCodes::keypadEnter:
    case KeyCodes::home:
    case KeyCodes::pageUp:
    case KeyCodes::end:
    case KeyCodes::pageDown:
    case KeyCodes::leftArrow:
    case KeyCodes::rightArrow:
    case KeyCodes::downArrow:
    case KeyCodes::upArrow: return true;
    default: return false;
    }
}

bool isLineBreak(char32_t codePoint)
{
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

} // namespace keystroke_tap_detail

KeystrokeTap::KeystrokeTap(KeyEventMonitoring& monitor, ApplicationControl& applications)
    : m_monitor(monitor), m_applications(applications)
{
}

KeystrokeTap::~KeystrokeTap()
{
    stop();
}

bool KeystrokeTap::start()
{
    stop();
    if (!m_applications.isAccessibilityTrusted()) return false;

    m_session = std::make_unique<Lifetime>();
    m_running = m_monitor.start(m_session->bind([this](const ObservedEvent& event) { handle(event); }));
    if (!m_running) m_session.reset();
    return m_running;
}

void KeystrokeTap::stop()
{
    if (m_running) m_monitor.stop();
    m_running = false;
    m_session.reset();
}

void KeystrokeTap::handle(const ObservedEvent& event)
{
    if (event.type == ObservedEvent::Type::keyDown && onKeyDown) onKeyDown(event);
    const Report report = classify(event, [this] { return m_monitor.isSecureEventInputEnabled(); });
    switch (report.kind) {
    case Report::Kind::none: break;
    case Report::Kind::character:
        if (onCharacter) onCharacter(report.character);
        break;
    case Report::Kind::backspace:
        if (onBackspace) onBackspace();
        break;
    case Report::Kind::reset:
        if (onReset) onReset();
        break;
    }
}

KeystrokeTap::Report KeystrokeTap::classify(const ObservedEvent& event,
                                            const std::function<bool()>& isSecureInputOn)
{
    using namespace keystroke_tap_detail;

    // The watcher was interrupted and has resumed on its own; what was typed meanwhile is unknown.
    if (event.type == ObservedEvent::Type::tapDisabled) return Report::reset();
    if (EventTags::isOwn(event.userData)) return Report::nothing();
    // A click may move the caret anywhere.
    if (event.type != ObservedEvent::Type::keyDown) return Report::reset();
    if (isSecureInputOn && isSecureInputOn()) return Report::reset();
    if (event.flags & (KeyFlags::command | KeyFlags::control)) return Report::reset();
    if (isResetKey(event.keyCode)) return Report::reset();
    if (event.keyCode == KeyCodes::deleteBackward) return Report::backspace();
    if (auto character = typedCharacter(event.text)) return Report::typed(std::move(*character));
    return Report::nothing();
}

std::optional<QString> KeystrokeTap::typedCharacter(const QString& text)
{
    using namespace keystroke_tap_detail;

    if (text.isEmpty() || text.size() > kMaxKeyTextUnits) return std::nullopt;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    if (graphemes.toNextBoundary() != text.size()) return std::nullopt;
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : text.at(0).unicode();
    if (isLineBreak(first)) return std::nullopt;
    return text;
}

} // namespace tulvo
