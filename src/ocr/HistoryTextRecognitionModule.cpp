#include "ocr/HistoryTextRecognitionModule.h"

#include "history/CaptureServices.h"
#include "ocr/OCRCoordinator.h"
#include "ocr/OCRSettings.h"
#include "ocr/TextRecognitionAccess.h"
#include "ocr/TextRecognizing.h"
#include "settings/SettingsService.h"
#include "storage/ClipStoreSQLite.h"

namespace tulvo {

std::unique_ptr<HistoryTextRecognitionModule>
HistoryTextRecognitionModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<HistoryTextRecognitionModule>(Deps{
        .history = resolved.need<CaptureServices>(),
        .settings = resolved.need<SettingsService>(),
        .recognizer = resolved.need<TextRecognitionAccess>().recognizer(),
        .mainQueue = *resolved.need<std::shared_ptr<MainQueue>>(),
        .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
    });
}

HistoryTextRecognitionModule::HistoryTextRecognitionModule(Deps deps) : m_deps(deps) {}

HistoryTextRecognitionModule::~HistoryTextRecognitionModule() = default;

void HistoryTextRecognitionModule::start()
{
    if (m_coordinator || !m_deps.history.store() || !m_deps.recognizer) return;
    const std::shared_ptr<TextRecognizing> recognizer = m_deps.recognizer;
    m_coordinator = std::make_unique<OCRCoordinator>(
        m_deps.history.store(), recognizer, m_deps.settings.current<OCRSettings>().enabled, m_deps.mainQueue,
        m_deps.executor, [recognizer] { return recognizer->isAvailable(); });
    m_coordinator->start();
}

void HistoryTextRecognitionModule::stop()
{
    m_coordinator.reset();
}

std::vector<Subscription> HistoryTextRecognitionModule::followSettings(SettingsService& settings)
{
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(
        settings.subscribe<OCRSettings>([this](const OCRSettings&, const OCRSettings& current) {
            if (m_coordinator) m_coordinator->setEnabled(current.enabled);
        }));
    return subscriptions;
}

} // namespace tulvo
