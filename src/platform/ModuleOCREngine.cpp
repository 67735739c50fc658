#include "platform/ModuleOCREngine.h"

#include "platform/OptionalModules.h"

#include <utility>

namespace tulvo {

ModuleOCREngine::ModuleOCREngine(std::shared_ptr<ModuleLoader> loader)
    : m_engine(std::move(loader), QString::fromLatin1(optional_modules::textRecognition),
               optional_modules::textRecognitionEntry)
{
}

std::optional<QStringList> ModuleOCREngine::installedLanguages()
{
    OCREngine* engine = m_engine.get();
    if (!engine) return std::nullopt;
    return engine->installedLanguages();
}

std::expected<std::vector<OCREngineLine>, OCREngineError>
ModuleOCREngine::recognize(const QImage& image, const QStringList& languages, std::stop_token stop)
{
    OCREngine* engine = m_engine.get();
    if (!engine) return std::unexpected(OCREngineError::unavailable);
    return engine->recognize(image, languages, std::move(stop));
}

} // namespace tulvo
