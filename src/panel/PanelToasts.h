#pragma once

// The panel's toast: one short message at a time. A new toast replaces the shown one at once and
// gets its own full display time; the older timer never clears the newer toast.
//
// Main thread; the display time is a main-queue delay (on the injected clock).

#include "core/Clock.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelState.h"

#include <QString>

#include <memory>

namespace tulvo {

class Lifetime;
class Localizer;
class MainQueue;

class PanelToasts {
public:
    static constexpr double kToastSeconds = 1.7;

    // `localizer` may be null: a key is then shown as it is. `lifetime` is the owner's.
    PanelToasts(PanelState& state, PanelPublisher& publisher, std::shared_ptr<MainQueue> mainQueue,
                const Localizer* localizer, const Lifetime& lifetime);
    ~PanelToasts();
    PanelToasts(const PanelToasts&) = delete;
    PanelToasts& operator=(const PanelToasts&) = delete;

    // Shows an already localized text.
    void showToast(const QString& text);
    // Shows the text of a localization key.
    void showToastKey(const QString& key);
    QString text(const QString& key) const;

private:
    void clear(int generation);

    PanelState& m_state;
    PanelPublisher& m_publisher;
    std::shared_ptr<MainQueue> m_mainQueue;
    const Localizer* m_localizer;
    const Lifetime& m_lifetime;
    Cancellable m_timer;
    // Each toast outdates the timers of the ones before it, also one already on its way back.
    int m_generation = 0;
};

} // namespace tulvo
