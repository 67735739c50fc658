#pragma once

// Drives the pointer and keyboard effects of presentation mode on every surface: the highlight that
// follows the pointer, the dimmed screen with a clear circle around it, a ripple at each click and
// the pill of pressed key combinations. It owns the event sources those effects need (a 60 Hz
// pointer tick, a watch of the pointer's presses and a watch of the keyboard) and runs each exactly
// while an effect that needs it is on; it draws nothing itself but calls the effects and spotlight
// layers of each surface.
//
// Switches, colour and radius are read from the settings record only at refresh() and adopt(): a
// tick never reads them. The presses and keys are observed, never taken from other programs.
//
// Main thread. Every tick and watch is bound to the coordinator's lifetime.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/Subscription.h"
#include "presentation/PresentationPlatform.h"
#include "product/BuildTarget.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class EffectEventSources;
class Localizer;
class SettingsService;

// The keyboard as the key pill needs it: each key combination as the text the pill shows ("Ctrl+C",
// "Return", a typed character), with whether it is a typed character. The window area implements it
// over the one keyboard watcher; it keeps typed characters back while a password may be typed.
class PresentationKeyDisplaySource {
public:
    using OnCombo = std::function<void(const QString& text, bool isPlainChar)>;

    virtual ~PresentationKeyDisplaySource() = default;

    // Calls `combo` for every key combination until the subscription ends; none when the keyboard
    // cannot be watched (a later call may try again).
    virtual std::optional<Subscription> watchKeyCombos(OnCombo combo) = 0;

protected:
    PresentationKeyDisplaySource() = default;
    PresentationKeyDisplaySource(const PresentationKeyDisplaySource&) = default;
    PresentationKeyDisplaySource& operator=(const PresentationKeyDisplaySource&) = default;
};

class PresentationEffectsCoordinator final : public PresentationEffectsControl {
public:
    // The pointer tick.
    static constexpr double kFollowIntervalSeconds = 1.0 / 60;

    struct Deps {
        // The record the switches, colour and radius are read from; must outlive the coordinator.
        const SettingsService& settings;
        // The pointer and its presses; must outlive the coordinator.
        PresentationDesktop& desktop;
        // Must outlive the coordinator.
        PresentationKeyDisplaySource& keys;
        std::shared_ptr<MainQueue> mainQueue;
        BuildTarget target = BuildTarget::current();
    };

    // One row of the effects menu.
    struct MenuEntry {
        QString title;
        bool isOn = false;
        int tag = 0;
        QString key;
        bool operator==(const MenuEntry&) const = default;
    };

    PresentationEffectsCoordinator(SurfaceSupplier surfaces, Deps deps);
    ~PresentationEffectsCoordinator() override;
    PresentationEffectsCoordinator(const PresentationEffectsCoordinator&) = delete;
    PresentationEffectsCoordinator& operator=(const PresentationEffectsCoordinator&) = delete;

    void refresh() override;
    void adopt(PresentationSurface& surface) override;
    void stop() override;
    std::map<PresentationEffect, bool> options() const override { return m_options; }

    // The rows of the effects menu: one per offered effect, in order, with its localized title, the
    // answer of `isOn`, its tag and its shortcut key.
    static std::vector<MenuEntry> menuEntries(const Localizer& texts,
                                              const std::function<bool(PresentationEffect)>& isOn,
                                              const BuildTarget& target = BuildTarget::current());

    // Which event sources run now.
    bool isFollowingPointer() const;
    bool isWatchingClicks() const;
    bool isWatchingKeys() const;

private:
    bool isOn(PresentationEffect effect) const;
    void applyColourAndRadius(PresentationSurface& surface) const;
    void applySources();
    void tickPointer();
    void click(PresentationDesktop::Press press);
    void keyCombo(const QString& text, bool isPlainChar);
    PresentationSurface* surfaceContaining(QPoint point,
                                           const std::vector<PresentationSurface*>& surfaces) const;

    SurfaceSupplier m_surfaces;
    Deps m_deps;
    std::map<PresentationEffect, bool> m_options;
    std::unique_ptr<EffectEventSources> m_sources;
};

} // namespace tulvo
