#include "capturesettings/CaptureSettingsModule.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "localization/Localization.h"

#include <utility>

namespace tulvo {

CaptureSettingsModule::CaptureSettingsModule(Deps deps) : m_requests(std::move(deps)), m_pages(m_requests) {}

CaptureSettingsModule::~CaptureSettingsModule() = default;

std::unique_ptr<CaptureSettingsModule> CaptureSettingsModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<CaptureSettingsModule>(CaptureSettingsModule::Deps{
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .executor = resolved.need<std::shared_ptr<BackgroundExecutor>>(),
        .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
        .multimedia = resolved.need<std::shared_ptr<LoadedMultimedia>>(),
        .recognition = resolved.need<std::shared_ptr<OCREngine>>(),
        .files = resolved.need<std::shared_ptr<FileWorkspace>>(),
        .saveFolder = CaptureSaveFolder::captures(),
        .presentation = resolved.want<PresentationSettingsRequests>(),
    });
}

} // namespace tulvo
