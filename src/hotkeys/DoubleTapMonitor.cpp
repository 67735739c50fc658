#include "hotkeys/DoubleTapMonitor.h"

namespace tulvo {

std::optional<std::uint64_t> eventFlag(DoubleTapModifier modifier)
{
    switch (modifier) {
    case DoubleTapModifier::off: return std::nullopt;
    case DoubleTapModifier::command: return KeyFlags::command;
    case DoubleTapModifier::option: return KeyFlags::option;
    case DoubleTapModifier::control: return KeyFlags::control;
    }
    return std::nullopt;
}

bool DoubleTapDetector::flagsChanged(std::uint64_t flags, double timestamp)
{
    const std::uint64_t held = flags & kWatchedFlags;
    if (held == target_) {
        if (firstPress_ && timestamp - *firstPress_ <= kMaximumInterval) {
            firstPress_.reset();
            return true;
        }
        firstPress_ = timestamp;
    } else if (held != 0) {
        firstPress_.reset();
    }
    return false;
}

std::unique_ptr<DoubleTapMonitor> DoubleTapMonitor::make(DoubleTapModifier modifier,
                                                         GlobalKeyboardMonitor& keyboard,
                                                         std::function<void()> handler,
                                                         const BuildTarget& target)
{
    const auto flag = eventFlag(modifier);
    if (!flag || target.channel == BuildChannel::appStore) return nullptr;
    std::unique_ptr<DoubleTapMonitor> monitor(new DoubleTapMonitor(*flag, keyboard, std::move(handler)));
    if (!monitor->token_) return nullptr;
    return monitor;
}

DoubleTapMonitor::DoubleTapMonitor(std::uint64_t target, GlobalKeyboardMonitor& keyboard,
                                   std::function<void()> handler)
    : detector_(target), keyboard_(keyboard), handler_(std::move(handler))
{
    token_ =
        keyboard_.install(GlobalKeyboardMonitor::flagsChanged | GlobalKeyboardMonitor::keyDown,
                          [this](const GlobalKeyboardMonitor::Event& event) {
                              if (event.type == ObservedEvent::Type::keyDown) {
                                  detector_.keyDown();
                              } else if (detector_.flagsChanged(event.flags, event.timestamp) && handler_) {
                                  // The handler may release this monitor: run a copy.
                                  const auto handler = handler_;
                                  handler();
                              }
                          });
}

DoubleTapMonitor::~DoubleTapMonitor()
{
    stop();
}

void DoubleTapMonitor::stop()
{
    if (token_) keyboard_.remove(*token_);
    token_.reset();
}

} // namespace tulvo
