#pragma once

// The text services over images that the features share: the one text recognizer (the history's
// reading, the capture cards and the translations read with it), Live Text's selectable text and
// codes, and the reading of a screenshot's text. Made once, before the modules that use them; the
// recognition engine is left alone until its first question, so making them costs launching nothing.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "ocr/TextRecognitionAccess.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class CodeDetecting;
class LiveTextImageSupport;
class MainQueue;
class OCREngine;
class ScreenshotTextRecognition;
class SettingsService;
class TextRecognizing;

class ImageTextModule final : public Module, public TextRecognitionAccess {
public:
    using Offers = ModuleTypes<ImageTextModule, TextRecognitionAccess>;
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::textRecognition;
    using Needs = ModuleTypes<SettingsService, std::shared_ptr<OCREngine>, std::shared_ptr<CodeDetecting>,
                              std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                              std::shared_ptr<BackgroundExecutor>>;
    // Made from the services it declares.
    static std::unique_ptr<ImageTextModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        SettingsService& settings;
        std::shared_ptr<OCREngine> engine;
        std::shared_ptr<CodeDetecting> codes;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
    };

    explicit ImageTextModule(Deps deps);
    ~ImageTextModule() override;
    ImageTextModule(const ImageTextModule&) = delete;
    ImageTextModule& operator=(const ImageTextModule&) = delete;

    // The services are there from the making on; nothing is started or stopped.
    void start() override {}
    void stop() override {}

    // Never null; each reference stays valid as long as the module.
    const std::shared_ptr<TextRecognizing>& recognizer() const override { return m_recognizer; }
    const std::shared_ptr<LiveTextImageSupport>& liveText() const { return m_liveText; }
    const std::shared_ptr<ScreenshotTextRecognition>& screenshotText() const { return m_screenshotText; }

private:
    std::shared_ptr<TextRecognizing> m_recognizer;
    std::shared_ptr<LiveTextImageSupport> m_liveText;
    std::shared_ptr<ScreenshotTextRecognition> m_screenshotText;
};

} // namespace tulvo
