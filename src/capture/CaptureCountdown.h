#pragma once

// The countdown of a delayed screenshot: a small round panel over the middle of a screen that shows
// the whole seconds left, above other windows, without taking the keyboard or the pointer. It lowers
// its number once a second and, when the number would reach 0, closes and calls its completion.
//
// The capture coordinator makes one per delayed capture through CaptureCountdowns; the application
// gives it the widget form below, tests a fake. Main thread only.

#include "core/Clock.h"
#include "core/Lifetime.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class QWidget;

namespace tulvo {

class CaptureCountdownPanel;
class MainQueue;
class SettingsService;

class CaptureCountdown {
public:
    virtual ~CaptureCountdown() = default;

    // Shows `seconds` (at least 1) centred on `frame` (global logical pixels; the empty rectangle
    // centres it on the origin) and counts down; `completion` runs once, `seconds` seconds from now,
    // after the panel has closed. Called once per countdown.
    virtual void run(int seconds, const QRectF& frame, std::function<void()> completion) = 0;
    // Stops the count and closes the panel without calling the completion. Nothing when the
    // countdown has finished or was never run.
    virtual void cancel() = 0;

protected:
    CaptureCountdown() = default;
    CaptureCountdown(const CaptureCountdown&) = default;
    CaptureCountdown& operator=(const CaptureCountdown&) = default;
};

class CaptureCountdowns {
public:
    virtual ~CaptureCountdowns() = default;

    // A new countdown, not running yet.
    virtual std::shared_ptr<CaptureCountdown> makeCountdown() = 0;

protected:
    CaptureCountdowns() = default;
    CaptureCountdowns(const CaptureCountdowns&) = default;
    CaptureCountdowns& operator=(const CaptureCountdowns&) = default;
};

// The countdown as a panel window, ticking through the main queue (so its clock drives it).
class PanelCaptureCountdown final : public CaptureCountdown {
public:
    // The panel's diameter, logical pixels.
    static constexpr int kDiameter = 120;
    static constexpr double kTickSeconds = 1.0;

    // `settings` (whether capture windows may be seen by other programs) must outlive the countdown.
    PanelCaptureCountdown(std::shared_ptr<MainQueue> mainQueue, const SettingsService& settings);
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
    QPointer<CaptureCountdownPanel> m_panel;
    std::function<void()> m_completion;
    Cancellable m_nextTick;
    int m_remaining = 0;
    Lifetime m_lifetime; // last: ends first
};

class PanelCaptureCountdowns final : public CaptureCountdowns {
public:
    // Both must outlive every countdown made.
    PanelCaptureCountdowns(std::shared_ptr<MainQueue> mainQueue, const SettingsService& settings);
    std::shared_ptr<CaptureCountdown> makeCountdown() override;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    const SettingsService& m_settings;
};

} // namespace tulvo
