#pragma once

// The code reader of the code-reading module, loaded on the first image read. Without the module no
// image has codes (the loader logs why).

#include "core/ModuleLoader.h"
#include "platform/CodeDetecting.h"

#include <memory>

namespace tulvo {

class ModuleCodeDetector final : public CodeDetecting {
public:
    explicit ModuleCodeDetector(std::shared_ptr<ModuleLoader> loader);

    std::vector<DetectedCode> detectCodes(const QImage& image) override;

private:
    ModuleObject<CodeDetecting> m_detector;
};

} // namespace tulvo
