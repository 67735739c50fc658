#include "fakes/FakeKeyEventMonitoring.h"

#include <QTextBoundaryFinder>

namespace tulvo {

bool FakeKeyEventMonitoring::start(std::function<void(const ObservedEvent&)> onEvent)
{
    if (!m_startable) return false;
    ++m_starts;
    m_onEvent = std::move(onEvent);
    return true;
}

void FakeKeyEventMonitoring::stop()
{
    ++m_stops;
    m_onEvent = nullptr;
}

bool FakeKeyEventMonitoring::isSecureEventInputEnabled()
{
    ++m_secureInputQueries;
    return m_secureInput;
}

bool FakeKeyEventMonitoring::deliver(const ObservedEvent& event)
{
    if (!m_onEvent) return false;
    // The callback may stop watching; keep it alive for this call.
    const auto callback = m_onEvent;
    callback(event);
    return true;
}

bool FakeKeyEventMonitoring::typeKey(const QString& text, std::uint16_t keyCode, std::uint64_t flags)
{
    ObservedEvent event;
    event.type = ObservedEvent::Type::keyDown;
    event.keyCode = keyCode;
    event.flags = flags;
    event.text = text;
    return deliver(event);
}

void FakeKeyEventMonitoring::typeText(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        // The keys whose code says more than their text.
        const std::uint16_t keyCode = character == u" "_qs    ? KeyCodes::space
                                      : character == u"\t"_qs ? KeyCodes::tab
                                      : character == u"\n"_qs ? KeyCodes::returnKey
                                                              : 0;
        typeKey(character, keyCode);
        start = end;
    }
}

} // namespace tulvo
