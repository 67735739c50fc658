#pragma once

// A short message near the bottom of the screen under the pointer that does not take the keyboard
// or the pointer and goes away by itself: what the application says while its panel may be closed
// (a copy or a save confirmed, a paste left to the user, a paste queue that cannot start). One
// toast at a time: a newer message replaces the one on screen at once, and the older one's
// dismissal no longer touches it.
//
// A toast fades in, stays for the time asked (counted from the call, the fade-in included), then
// fades out and leaves. It is part of the capture interface: window picking never offers it, and it
// is shown with the sharing type the settings give at that moment.
//
// The application runs one, as a module the features that show toasts need; it goes after them.
//
// Main thread; its dismissal waits on the injected main queue, tied to this object's lifetime.

#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/ToastShowing.h"
#include "system/CaptureProcessVisibility.h"

#include <QString>

#include <memory>

class QLabel;
class QVariantAnimation;

namespace tulvo {

class MainQueue;
class SettingsService;

class FloatingToast final : public Module, public ToastShowing {
public:
    using Offers = ModuleTypes<FloatingToast>;
    using Needs = ModuleTypes<std::shared_ptr<MainQueue>, SettingsService>;
    // Made from the services it declares.
    static std::unique_ptr<FloatingToast> make(const ModuleResolver::Resolved& resolved);

    // Distance of the toast's bottom edge from the bottom of its screen's free area (above a panel
    // at the bottom of the screen).
    static constexpr int kBottomOffset = 120;
    // Room around the message: the toast is this much wider and taller on each side.
    static constexpr int kHorizontalPadding = 18;
    static constexpr int kVerticalPadding = 12;
    static constexpr double kFontPoints = 13;
    static constexpr int kCornerRadius = 10;
    static constexpr double kFadeInSeconds = 0.15;
    static constexpr double kFadeOutSeconds = 0.3;

    // A toast is shown with the sharing type `settings` give when it is shown; they must outlive it.
    FloatingToast(std::shared_ptr<MainQueue> mainQueue, const SettingsService& settings);
    ~FloatingToast() override;

    FloatingToast(const FloatingToast&) = delete;
    FloatingToast& operator=(const FloatingToast&) = delete;

    // Module: nothing is on screen until a feature shows a message; a message on screen at the end
    // goes with the toast.
    void start() override {}
    void stop() override {}

    // Shows `text` as it is (callers pass localized text), unwrapped, for `seconds` before it fades.
    void show(const QString& text, double seconds) override;

    // Takes the message on screen away at once, without fading; true when one was on screen. It
    // does not come back: a capture hides it before grabbing, and by the time that ends the message
    // is stale.
    bool dismiss();

    // What is on screen now; empty when nothing is.
    QString visibleText() const;
    // The toast's window, made by the first message; null before.
    QLabel* window() const { return m_label.get(); }

private:
    void fadeTo(double opacity, double seconds);
    void fadeEnded();

    std::shared_ptr<MainQueue> m_mainQueue;
    const SettingsService& m_settings;
    std::unique_ptr<QLabel> m_label;
    QVariantAnimation* m_fade = nullptr;
    // Counts the messages, so the dismissal and fade-out of a replaced one hide nothing.
    int m_generation = 0;
    // The message whose fade-out is running, if any.
    int m_fadingOut = 0;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
