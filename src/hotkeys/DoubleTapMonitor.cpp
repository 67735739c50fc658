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
    if (held == m_target) {
        if (m_firstPress && timestamp - *m_firstPress <= kMaximumInterval) {
            m_firstPress.reset();
            return true;
        }
        m_firstPress = timestamp;
    } else if (held != 0) {
        m_firstPress.reset();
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
    if (!monitor->m_token) return nullptr;
    return monitor;
}

DoubleTapMonitor::DoubleTapMonitor(std::uint64_t target, GlobalKeyboardMonitor& keyboard,
                                   std::function<void()> handler)
    : m_detector(target), m_keyboard(keyboard), m_handler(std::move(handler))
{
    m_token =
        m_keyboard.install(GlobalKeyboardMonitor::flagsChanged | GlobalKeyboardMonitor::keyDown,
                          [this](const GlobalKeyboardMonitor::Event& event) {
                              if (event.type == ObservedEvent::Type::keyDown) {
                                  m_detector.keyDown();
                              } else if (m_detector.flagsChanged(event.flags, event.timestamp) && m_handler) {
                                  // The handler may release this monitor: run a copy.
                                  const auto handler = m_handler;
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
    if (m_token) m_keyboard.remove(*m_token);
    m_token.reset();
}

} // namespace tulvo
