#include "hotkeys/GlobalKeyboardMonitor.h"

#include "core/Clock.h"

#include <vector>

namespace tulvo {

GlobalKeyboardMonitor::GlobalKeyboardMonitor(std::unique_ptr<KeyEventMonitoring> watcher,
                                             std::shared_ptr<const Clock> clock, BuildTarget target)
    : watcher_(std::move(watcher)), clock_(std::move(clock)), target_(target)
{
}

GlobalKeyboardMonitor::~GlobalKeyboardMonitor()
{
    if (watching_) watcher_->stop();
}

std::optional<GlobalKeyboardMonitor::Token> GlobalKeyboardMonitor::install(std::uint32_t mask,
                                                                           Handler handler)
{
    if (!target_.globalKeyboardMonitoringEnabled() || !watcher_) return std::nullopt;
    if (!watching_) {
        watching_ = watcher_->start([this](const ObservedEvent& event) { dispatch(event); });
        if (!watching_) return std::nullopt;
    }
    const Token token = nextToken_++;
    entries_.emplace(token, std::make_shared<const Entry>(Entry{mask, std::move(handler)}));
    return token;
}

void GlobalKeyboardMonitor::remove(Token token)
{
    entries_.erase(token);
    if (entries_.empty() && watching_) {
        watching_ = false;
        watcher_->stop();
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
    const Event event{observed.type, observed.keyCode, observed.flags, clock_->uptime()};

    // Handlers installed while this event is handled do not see it; removed ones are skipped.
    std::vector<std::pair<Token, std::shared_ptr<const Entry>>> current(entries_.begin(), entries_.end());
    for (const auto& [token, entry] : current) {
        if (!(entry->mask & kind) || !entries_.contains(token)) continue;
        entry->handler(event);
    }
}

} // namespace tulvo
