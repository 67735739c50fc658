#include "presentation/EffectEventSources.h"

namespace tulvo {

EffectEventSources::EffectEventSources(PresentationDesktop& desktop, PresentationKeyDisplaySource& keys,
                                       std::shared_ptr<MainQueue> mainQueue, Handlers handlers)
    : m_desktop(desktop), m_keys(keys), m_mainQueue(std::move(mainQueue)), m_handlers(std::move(handlers))
{
}

EffectEventSources::~EffectEventSources()
{
    m_lifetime.end();
    m_tick.cancel();
    m_clickWatch.reset();
    m_keyWatch.reset();
}

bool EffectEventSources::setFollowing(bool on)
{
    if (on == m_following) return false;
    m_following = on;
    if (on) {
        scheduleTick();
        return false;
    }
    m_tick.cancel();
    m_tick = Cancellable();
    return true;
}

bool EffectEventSources::setWatchingClicks(bool on)
{
    if (on) {
        if (!m_clickWatch)
            m_clickWatch =
                m_desktop.watchPointerPresses(m_lifetime.bind([this](PresentationDesktop::Press press) {
                    if (m_handlers.press) m_handlers.press(press);
                }));
        return false;
    }
    if (!m_clickWatch) return false;
    m_clickWatch.reset();
    return true;
}

bool EffectEventSources::setWatchingKeys(bool on)
{
    if (on) {
        if (!m_keyWatch)
            m_keyWatch = m_keys.watchKeyCombos(m_lifetime.bind([this](const QString& text, bool isPlainChar) {
                if (m_handlers.combo) m_handlers.combo(text, isPlainChar);
            }));
        return false;
    }
    if (!m_keyWatch) return false;
    m_keyWatch.reset();
    return true;
}

void EffectEventSources::stopAll()
{
    setFollowing(false);
    setWatchingClicks(false);
    setWatchingKeys(false);
}

void EffectEventSources::scheduleTick()
{
    m_tick = m_mainQueue->after(kFollowIntervalSeconds, m_lifetime, [this] {
        if (!m_following) return;
        if (m_handlers.tick) m_handlers.tick();
        // The handler may have stopped the tick.
        if (m_following) scheduleTick();
    });
}

} // namespace tulvo
