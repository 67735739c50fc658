#pragma once

// What translation needs of the desktop: the keyring for the engines' API keys, the engines' web
// services, language detection, the offline dictionary, the word speaker and the on-device
// translator. The application's platform services answer it; a desktop that cannot says why, and
// translation is then not offered at all.
//
// Main thread.

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class Clock;
class DictionarySource;
class HttpClient;
class LanguageRecognizing;
class OnDeviceTranslation;
class SecretStore;
class SpeechOpening;

struct TranslationPlatform {
    // Where the engines' API keys are kept (never a plain file).
    std::shared_ptr<SecretStore> secrets;
    // Reaches the cloud engines, measuring its time limits on the clock it was opened with.
    std::shared_ptr<HttpClient> http;
    // Tells the language of a text.
    std::shared_ptr<LanguageRecognizing> languages;
    // Entries of single words, offline.
    std::shared_ptr<DictionarySource> dictionary;
    // Opens the speech synthesiser, at the first word spoken; none: words are not spoken.
    std::shared_ptr<SpeechOpening> speech;
    // Translation on this machine, without a network; none: the desktop has none.
    std::shared_ptr<OnDeviceTranslation> onDevice;
};

class TranslationDesktop {
public:
    virtual ~TranslationDesktop() = default;
    // What translation needs of the desktop, or why translation is not offered. Asks the keyring
    // nothing yet.
    virtual std::expected<TranslationPlatform, QString> openTranslation(std::shared_ptr<const Clock> clock) = 0;
};

} // namespace tulvo
