#pragma once

// The countdown of a delayed screenshot and of a screen recording as a round badge over the middle
// of a rectangle, ticking through the main queue (so its clock drives it). Without a compositing
// manager a translucent window shows black where it is clear: the badge is then shaped to its disc
// and painted solid, without the shadow. Main thread only.

#include "capture/CaptureCountdown.h"
#include "core/Clock.h"
#include "core/Lifetime.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class QWidget;

namespace tulvo {

class CaptureCountdownPanel;
class DesktopCompositing;
class MainQueue;
class SettingsService;

class PanelCaptureCountdown final : public CaptureCountdown {
public:
    // The badge: a square with the disc in its middle and room around it for the disc's shadow,
    // logical pixels.
    static constexpr int kBadgeSide = 152;
    static constexpr int kDiscDiameter = 96;
    static constexpr double kTickSeconds = 1.0;

    // `settings` (whether capture windows may be seen by other programs) and `compositing` (asked
    // when the badge shows; null counts as composited) must outlive the countdown.
    PanelCaptureCountdown(std::shared_ptr<MainQueue> mainQueue, const SettingsService& settings,
                          DesktopCompositing* compositing = nullptr);
    ~PanelCaptureCountdown() override;
    PanelCaptureCountdown(const PanelCaptureCountdown&) = delete;
    PanelCaptureCountdown& operator=(const PanelCaptureCountdown&) = delete;

    void run(int seconds, const QRectF& frame, std::function<void()> completion) override;
    void cancel() override;

    // The number on the panel; 0 when it is not counting.
    int remaining() const { return m_remaining; }
    // The panel while it is up.
    QWidget* panel() const;

private:
    void tick();
    void closePanel();

    std::shared_ptr<MainQueue> m_mainQueue;
    const SettingsService& m_settings;
    DesktopCompositing* m_compositing = nullptr;
    QPointer<CaptureCountdownPanel> m_panel;
    std::function<void()> m_completion;
    Cancellable m_nextTick;
    int m_remaining = 0;
    Lifetime m_lifetime; // last: ends first
};

class PanelCaptureCountdowns final : public CaptureCountdowns {
public:
    // Both must outlive every countdown made.
    PanelCaptureCountdowns(std::shared_ptr<MainQueue> mainQueue, const SettingsService& settings,
                           DesktopCompositing* compositing = nullptr);
    std::shared_ptr<CaptureCountdown> makeCountdown() override;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    const SettingsService& m_settings;
    DesktopCompositing* m_compositing = nullptr;
};

} // namespace tulvo
