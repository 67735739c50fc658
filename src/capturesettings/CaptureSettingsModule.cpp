#include "capturesettings/CaptureSettingsModule.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/SharedServices.h"
#include "localization/Localization.h"

#include <utility>

namespace tulvo {

CaptureSettingsModule::CaptureSettingsModule(Deps deps) : m_requests(std::move(deps)), m_pages(m_requests) {}

CaptureSettingsModule::~CaptureSettingsModule() = default;

std::unique_ptr<CaptureSettingsModule> CaptureSettingsModule::make(const ModuleResolver::Resolved& resolved)
{
    const SharedServices& services = resolved.need<SharedServices>();
    return std::make_unique<CaptureSettingsModule>(CaptureSettingsModule::Deps{
        .mainQueue = services.mainQueue,
        .executor = services.executor,
        .texts = *services.localization,
        .multimedia = services.multimedia,
        .recognition = services.ocrEngine,
        .files = services.files,
        .saveFolder = CaptureSaveFolder::captures(),
        .presentation = resolved.want<PresentationSettingsRequests>(),
    });
}

} // namespace tulvo
