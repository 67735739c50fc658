#pragma once

// Reading the text of the history's images as the application runs it: while the module runs and
// the settings turn it on, image clips get their text read in the background (OCRCoordinator), so
// search finds words in screenshots. It starts once text recognition is set up, and goes after the
// modules that show the history and before the history itself; going waits for the clip being read.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "settings/SettingsFollowing.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class CaptureServices;
class MainQueue;
class OCRCoordinator;
class SettingsService;
class TextRecognitionAccess;
class TextRecognizing;

class HistoryTextRecognitionModule final : public Module, public SettingsFollowing {
public:
    using Offers = ModuleTypes<HistoryTextRecognitionModule>;
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::textRecognition;
    using Needs = ModuleTypes<CaptureServices, SettingsService, TextRecognitionAccess,
                              std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>>;
    // Made from the services it declares.
    static std::unique_ptr<HistoryTextRecognitionModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        CaptureServices& history;
        const SettingsService& settings;
        // Made before the module; none: nothing is read.
        const std::shared_ptr<TextRecognizing>& recognizer;
        MainQueue& mainQueue;
        BackgroundExecutor& executor;
    };

    explicit HistoryTextRecognitionModule(Deps deps);
    ~HistoryTextRecognitionModule() override;
    HistoryTextRecognitionModule(const HistoryTextRecognitionModule&) = delete;
    HistoryTextRecognitionModule& operator=(const HistoryTextRecognitionModule&) = delete;

    // Follows the history's image clips with the recognizer there is now.
    void start() override;
    // Stops reading: the clip being read is left pending for the next run.
    void stop() override;
    // Turning the reading off or on takes effect at once.
    std::vector<Subscription> followSettings(SettingsService& settings) override;

    // Null before start, after stop and without a history or a recognizer.
    OCRCoordinator* coordinator() const { return m_coordinator.get(); }

private:
    Deps m_deps;
    std::unique_ptr<OCRCoordinator> m_coordinator;
};

} // namespace tulvo
