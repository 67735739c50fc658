#include "panel/PanelToasts.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"

#include <utility>

namespace tulvo {

PanelToasts::PanelToasts(PanelState& state, PanelPublisher& publisher, std::shared_ptr<const Clock> clock,
                         std::shared_ptr<MainQueue> mainQueue, const Localizer* localizer,
                         const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_clock(std::move(clock)), m_mainQueue(std::move(mainQueue)),
      m_localizer(localizer), m_lifetime(lifetime)
{
}

PanelToasts::~PanelToasts()
{
    m_timer.cancel();
}

QString PanelToasts::text(const QString& key) const
{
    return m_localizer ? m_localizer->string(key) : key;
}

void PanelToasts::showToastKey(const QString& key)
{
    showToast(text(key));
}

void PanelToasts::showToast(const QString& text)
{
    m_state.feedback.toast = text;
    m_publisher.publish(PanelTopic::toast);
    m_timer.cancel();
    const int generation = ++m_generation;
    auto clearOnMain = m_lifetime.bind([this, generation] { clear(generation); });
    // The timer holds the queue weakly: a queue that holds the clock must not be kept by it.
    m_timer = m_clock->schedule(kToastSeconds, m_lifetime,
                                [queue = std::weak_ptr<MainQueue>(m_mainQueue), clearOnMain]() mutable {
                                    if (const auto mainQueue = queue.lock())
                                        mainQueue->async(std::move(clearOnMain));
                                });
}

void PanelToasts::clear(int generation)
{
    if (generation != m_generation || !m_state.feedback.toast) return;
    m_state.feedback.toast.reset();
    m_publisher.publish(PanelTopic::toast);
}

} // namespace tulvo
