#include "capturesettings/CaptureSettingsModule.h"

#include <utility>

namespace tulvo {

CaptureSettingsModule::CaptureSettingsModule(Deps deps) : m_requests(std::move(deps)), m_pages(m_requests) {}

CaptureSettingsModule::~CaptureSettingsModule() = default;

} // namespace tulvo
