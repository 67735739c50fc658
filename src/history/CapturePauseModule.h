#pragma once

// Pausing clipboard capture as the application runs it: while the module runs, the tray's pause and
// resume rows are registered and a timed pause saved by the last run ends on time (CapturePause).
// It starts once recording is set up, after a pause that ended while the program was not running
// has been cleared.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"

#include <memory>

namespace tulvo {

class CapturePause;
class Clock;
class CommandRegistry;
class LocalizationManager;
class MainQueue;
class PauseMinutesAsking;
class SettingsService;

class CapturePauseModule final : public Module {
public:
    using Offers = ModuleTypes<CapturePauseModule>;
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::capturePause;
    using Needs = ModuleTypes<SettingsService, PauseMinutesAsking, std::shared_ptr<const Clock>,
                              std::shared_ptr<MainQueue>, std::shared_ptr<CommandRegistry>,
                              std::shared_ptr<LocalizationManager>>;
    // Made from the services it declares.
    static std::unique_ptr<CapturePauseModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        SettingsService& settings;
        // The custom pause's question.
        PauseMinutesAsking& askMinutes;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        CommandRegistry& commands;
        const LocalizationManager& texts;
    };

    explicit CapturePauseModule(Deps deps);
    ~CapturePauseModule() override;
    CapturePauseModule(const CapturePauseModule&) = delete;
    CapturePauseModule& operator=(const CapturePauseModule&) = delete;

    // Registers the pause rows and arms the end of the saved timed pause.
    void start() override;
    // The rows go and no pause ends by itself any more; the saved pause stays for the next run.
    void stop() override;

    // Null before start and after stop.
    CapturePause* pause() const { return m_pause.get(); }

private:
    Deps m_deps;
    std::unique_ptr<CapturePause> m_pause;
};

} // namespace tulvo
