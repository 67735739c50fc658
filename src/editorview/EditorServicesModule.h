#pragma once

// The parts every annotation editor of the program shares (AnnotationEditorServices), as the
// application runs them: made once, over translation where the program translates. The capture
// editors, the pins marked up in place, presentation and the recordings take them from here.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"

#include "editorview/AnnotationEditorServices.h"
#include <memory>

namespace tulvo {

class CaptureServices;
class DesktopAppearance;
class SettingsService;
class BackgroundExecutor;
class Clock;
class CommandRegistry;
class LocalizationManager;
class MainQueue;
class OwnPasteboardLedger;
class ScreenshotTextRecognition;
class ImageTextModule;

class EditorTranslation;

class EditorServicesModule final : public Module, public AnnotationEditorServices {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::made;
    using Offers = ModuleTypes<AnnotationEditorServices>;
    using Needs =
        ModuleTypes<CaptureServices, DesktopAppearance, SettingsService, std::shared_ptr<const Clock>,
                    std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>,
                    std::shared_ptr<LocalizationManager>, std::shared_ptr<CommandRegistry>,
                    std::shared_ptr<OwnPasteboardLedger>, ImageTextModule>;
    // The editors' translate mode and dictionary entries.
    using Wants = ModuleTypes<EditorTranslation>;
    // Made from the services and modules it declares.
    static std::unique_ptr<EditorServicesModule> make(const ModuleResolver::Resolved& resolved);

    explicit EditorServicesModule(Deps deps);
    ~EditorServicesModule() override;
    EditorServicesModule(const EditorServicesModule&) = delete;
    EditorServicesModule& operator=(const EditorServicesModule&) = delete;

    // The shared parts are made on first use, and go with the module.
    void start() override;
    void stop() override;
};

} // namespace tulvo
