#include "panel/PanelToasts.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"

#include <utility>

namespace tulvo {

PanelToasts::PanelToasts(PanelState& state, PanelPublisher& publisher, std::shared_ptr<MainQueue> mainQueue,
                         const Localizer* localizer, const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_mainQueue(std::move(mainQueue)), m_localizer(localizer),
      m_lifetime(lifetime)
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
    m_timer = m_mainQueue->after(kToastSeconds, m_lifetime, [this, generation] { clear(generation); });
}

void PanelToasts::clear(int generation)
{
    if (generation != m_generation || !m_state.feedback.toast) return;
    m_state.feedback.toast.reset();
    m_publisher.publish(PanelTopic::toast);
}

} // namespace tulvo
