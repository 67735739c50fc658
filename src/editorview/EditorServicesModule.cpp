#include "editorview/EditorServicesModule.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/SharedServices.h"
#include "editorview/EditorTranslation.h"
#include "history/CaptureServices.h"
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
    const SharedServices& services = resolved.need<SharedServices>();
    return std::make_unique<EditorServicesModule>(AnnotationEditorServices::Deps{
        .mainQueue = services.mainQueue,
        .clock = services.clock,
        .executor = *services.executor,
        .texts = *services.localization,
        .ownPasteboardWrites = services.ownPasteboardWrites,
        .settings = resolved.need<SettingsService>(),
        .pasteboard = resolved.need<CaptureServices>().pasteboard(),
        .appearance = resolved.need<DesktopAppearance>(),
        .commands = *services.commands,
        .textRecognition = services.screenshotText,
        .translation = resolved.want<EditorTranslation>(),
    });
}

} // namespace tulvo
