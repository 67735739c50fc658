#include "platform/ModuleCodeDetector.h"

#include "platform/OptionalModules.h"

#include <utility>

namespace tulvo {

ModuleCodeDetector::ModuleCodeDetector(std::shared_ptr<ModuleLoader> loader)
    : m_detector(std::move(loader), QString::fromLatin1(optional_modules::codeReading),
                 optional_modules::codeReadingEntry)
{
}

std::vector<DetectedCode> ModuleCodeDetector::detectCodes(const QImage& image)
{
    CodeDetecting* detector = m_detector.get();
    if (!detector) return {};
    return detector->detectCodes(image);
}

} // namespace tulvo
