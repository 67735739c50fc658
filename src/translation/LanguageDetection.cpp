#include "translation/LanguageDetection.h"

namespace tulvo::LanguageDetector {

std::optional<QString> detect(const QString&, LanguageRecognizing&)
{
    return std::nullopt;
}

std::optional<QString> scriptGuess(const QString&)
{
    return std::nullopt;
}

} // namespace tulvo::LanguageDetector
