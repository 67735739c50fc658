#include "hotkeys/GlobalKeyboardMonitor.h"

#include "core/Clock.h"

#include <vector>

namespace tulvo {

GlobalKeyboardMonitor::GlobalKeyboardMonitor(std::unique_ptr<KeyEventMonitoring> watcher,
                                             std::shared_ptr<const Clock> clock, BuildTarget target)
    : m_watcher(std::move(watcher)), m_clock(std::move(clock)), m_target(target)
{
}

GlobalKeyboardMonitor::~GlobalKeyboardMonitor()
{
    if (m_watching) m_watcher->stop();
}

std::optional<GlobalKeyboardMonitor::Token> GlobalKeyboardMonitor::install(std::uint32_t mask,
                                                                           Handler handler)
{
    if (!m_target.globalKeyboardMonitoringEnabled() || !m_watcher) return std::nullopt;
    if (!m_watching) {
        m_watching = m_watcher->start([this](const ObservedEvent& event) { dispatch(event); });
        if (!m_watching) return std::nullopt;
    }
    const Token token = m_nextToken++;
    m_entries.emplace(token, std::make_shared<const Entry>(Entry{mask, std::move(handler)}));
    return token;
}

void GlobalKeyboardMonitor::remove(Token token)
{
    m_entries.erase(token);
    if (m_entries.empty() && m_watching) {
        m_watching = false;
        m_watcher->stop();
    }
}

void GlobalKeyboardMonitor::dispatch(const ObservedEvent& observed)
{
    std::uint32_t kind = 0;
    if (observed.type == ObservedEvent::Type::flagsChanged)
        kind = flagsChanged;
    else if (observed.type == ObservedEvent::Type::keyDown)
        kind = keyDown;
    else
        return;
    const Event event{observed.type, observed.keyCode, observed.flags, m_clock->uptime()};

    // Handlers installed while this event is handled do not see it; removed ones are skipped.
    std::vector<std::pair<Token, std::shared_ptr<const Entry>>> current(m_entries.begin(), m_entries.end());
    for (const auto& [token, entry] : current) {
        if (!(entry->mask & kind) || !m_entries.contains(token)) continue;
        entry->handler(event);
    }
}

} // namespace tulvo
