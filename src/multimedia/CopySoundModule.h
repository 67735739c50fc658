#pragma once

// The copy sound as the application runs it: while the module runs, each copy the history stores
// plays the sound when the settings ask for it (CopySoundPlayer), and a change of the setting turns
// it on or off at once. It starts before recording does, so the first copy recorded is heard.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "settings/SettingsFollowing.h"

#include <memory>

namespace tulvo {

class Clock;
class CopySoundMaking;
class CopySoundPlayer;
class HistoryEvents;
class LoadedMultimedia;
class SettingsService;

class CopySoundModule final : public Module, public SettingsFollowing {
public:
    using Offers = ModuleTypes<CopySoundModule>;
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::clipboardRecording;
    using Needs = ModuleTypes<HistoryEvents, SettingsService, std::shared_ptr<const Clock>,
                              std::shared_ptr<LoadedMultimedia>>;
    // Its factory: the sound comes from `sounds`, or, when null, from the application's own sound
    // played by the multimedia module (no sound in a build without one).
    static ModuleResolver::Factory<CopySoundModule> factory(std::shared_ptr<CopySoundMaking> sounds);

    // `history` and `settings` must outlive the module.
    CopySoundModule(std::unique_ptr<CopySoundPlayer> player, HistoryEvents& history,
                    const SettingsService& settings);
    ~CopySoundModule() override;
    CopySoundModule(const CopySoundModule&) = delete;
    CopySoundModule& operator=(const CopySoundModule&) = delete;

    // Takes the setting in force and hears of every copy stored from now on.
    void start() override;
    // No stored copy makes a sound any more.
    void stop() override;
    std::vector<Subscription> followSettings(SettingsService& settings) override;

    CopySoundPlayer& player() const { return *m_player; }

private:
    std::unique_ptr<CopySoundPlayer> m_player;
    HistoryEvents& m_history;
    const SettingsService& m_settings;
};

} // namespace tulvo
