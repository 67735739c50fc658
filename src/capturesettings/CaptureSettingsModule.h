#pragma once

// The capture side's settings pages as the application runs them: the screenshot, recording, audio
// and pin pages (CaptureSettingsPages) over the answers this desktop gives them (CaptureSettingsService:
// the devices, the recognition languages, the save folder, and presentation mode told of its
// preferences). The settings window asks it for its pages when the window starts.
//
// Main thread.

#include "capturesettings/CaptureSettingsPages.h"
#include "capturesettings/CaptureSettingsService.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"

#include "settingswindow/SettingsPageContribution.h"
#include <memory>

namespace tulvo {

class BackgroundExecutor;
class FileWorkspace;
class LoadedMultimedia;
class LocalizationManager;
class MainQueue;
class OCREngine;

class PresentationSettingsRequests;

class CaptureSettingsModule final : public Module, public SettingsPageSource {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<CaptureSettingsModule, SettingsPageSource>;
    using Needs = ModuleTypes<std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>,
                              std::shared_ptr<LocalizationManager>, std::shared_ptr<LoadedMultimedia>,
                              std::shared_ptr<FileWorkspace>, std::shared_ptr<OCREngine>>;
    // Presentation mode, told when its preferences change on the pages.
    using Wants = ModuleTypes<PresentationSettingsRequests>;
    // Made from the services and modules it declares.
    static std::unique_ptr<CaptureSettingsModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    using Deps = CaptureSettingsService::Deps;

    explicit CaptureSettingsModule(Deps deps);
    ~CaptureSettingsModule() override;
    CaptureSettingsModule(const CaptureSettingsModule&) = delete;
    CaptureSettingsModule& operator=(const CaptureSettingsModule&) = delete;

    // Nothing to start: the pages ask only once the window shows them, and their answers pending when
    // the module goes are dropped.
    void start() override {}
    void stop() override {}

    // SettingsPageSource
    std::vector<SettingsPageContribution> settingsPages() override { return m_pages.settingsPages(); }

private:
    CaptureSettingsService m_requests;
    CaptureSettingsPages m_pages;
};

} // namespace tulvo
