#pragma once

// The text-recognition engine of the text-recognition module, loaded on the first call: the
// recognition libraries are not mapped until an image is read or the languages are asked for.
// Without the module every call answers that the engine is unavailable (the loader logs why).

#include "core/ModuleLoader.h"
#include "platform/OCREngine.h"

#include <memory>

namespace tulvo {

class ModuleOCREngine final : public OCREngine {
public:
    explicit ModuleOCREngine(std::shared_ptr<ModuleLoader> loader);

    std::optional<QStringList> installedLanguages() override;
    std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList& languages, std::stop_token stop) override;

private:
    ModuleObject<OCREngine> m_engine;
};

} // namespace tulvo
