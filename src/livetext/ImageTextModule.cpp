#include "livetext/ImageTextModule.h"

#include "livetext/ImageAnalysis.h"
#include "livetext/LiveTextImageSupport.h"
#include "livetext/ScreenshotTextRecognition.h"
#include "ocr/RecognitionCache.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TextRecognizer.h"
#include "settings/SettingsService.h"

namespace tulvo {

std::unique_ptr<ImageTextModule> ImageTextModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<ImageTextModule>(Deps{
        .settings = resolved.need<SettingsService>(),
        .engine = resolved.need<std::shared_ptr<OCREngine>>(),
        .codes = resolved.need<std::shared_ptr<CodeDetecting>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
    });
}

ImageTextModule::ImageTextModule(Deps deps)
{
    TextRecognizerEnvironment environment;
    environment.languages = std::make_shared<RecognitionLanguages>(deps.settings);
    // The history's text recognition and Live Text read a clip's picture once between them.
    environment.pictures = std::make_shared<RecognitionCache>();
    auto recognizer = std::make_shared<TextRecognizer>(deps.engine, deps.clock, std::nullopt, environment);
    m_recognizer = recognizer;
    // Selecting text and codes on images works only where the text can be read. Whether it can is
    // first asked when an image is shown: the answer loads the recognition engine, which making the
    // services leaves alone.
    m_liveText =
        std::make_shared<LiveTextImageSupport>(std::make_shared<ImageAnalysisEngine>(recognizer, deps.codes));
    m_screenshotText =
        std::make_shared<ScreenshotTextRecognition>(m_liveText, deps.codes, deps.mainQueue, deps.executor);
}

ImageTextModule::~ImageTextModule() = default;

} // namespace tulvo
