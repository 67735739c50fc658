#include "editorview/EditorServicesModule.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "editorview/EditorTranslation.h"
#include "history/CaptureServices.h"
#include "livetext/ImageTextModule.h"
#include "localization/Localization.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"

namespace tulvo {

EditorServicesModule::EditorServicesModule(Deps deps) : AnnotationEditorServices(std::move(deps)) {}

EditorServicesModule::~EditorServicesModule() = default;

void EditorServicesModule::start() {}

void EditorServicesModule::stop() {}

std::unique_ptr<EditorServicesModule> EditorServicesModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<EditorServicesModule>(AnnotationEditorServices::Deps{
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .ownPasteboardWrites = resolved.need<std::shared_ptr<OwnPasteboardLedger>>(),
        .settings = resolved.need<SettingsService>(),
        .pasteboard = resolved.need<CaptureServices>().pasteboard(),
        .appearance = resolved.need<DesktopAppearance>(),
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .textRecognition = resolved.need<ImageTextModule>().screenshotText(),
        .translation = resolved.want<EditorTranslation>(),
    });
}

} // namespace tulvo
