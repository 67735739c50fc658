#pragma once

// Translation's engine room as the application runs it: the history file, the preferences, the API
// keys in the desktop's keyring, which engines are ready, the translation service with its HTTP
// client and language detection, and the offline dictionary. Made at launch where the desktop offers
// what translation needs (TranslationPlatform); without it translation is not offered at all.
//
// Main thread; the service's waiting work runs on the background executor.

#include "product/BuildTarget.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class DictionarySource;
class HttpClient;
class LanguageRecognizing;
class LocalizationManager;
class MainQueue;
class SecretStore;
class SettingsService;
class TranslationAvailability;
class TranslationHistoryStore;
class TranslationKeychain;
class TranslationPreferences;
class TranslationService;

// What translation needs of the desktop.
struct TranslationPlatform {
    // Where the engines' API keys are kept (never a plain file).
    std::shared_ptr<SecretStore> secrets;
    // Tells the language of a text.
    std::shared_ptr<LanguageRecognizing> languages;
    // Entries of single words, offline.
    std::shared_ptr<DictionarySource> dictionary;
};

class TranslationEngines {
public:
    // Each reference must outlive the engines.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        std::shared_ptr<LocalizationManager> texts;
        SettingsService& settings;
        TranslationPlatform platform;
        // The history file's folder (the application's data folder) and the translation log's.
        QString dataFolder;
        QString logFolder;
        BuildProduct product = BuildProduct::tulvo;
        // The desktop's preferred languages, most preferred first.
        std::function<QStringList()> preferredLanguages;
    };

    explicit TranslationEngines(Deps deps);
    ~TranslationEngines();
    TranslationEngines(const TranslationEngines&) = delete;
    TranslationEngines& operator=(const TranslationEngines&) = delete;

    TranslationPreferences& preferences() { return *m_preferences; }
    TranslationKeychain& keychain() { return *m_keychain; }
    TranslationHistoryStore& history() { return *m_history; }
    const std::shared_ptr<TranslationAvailability>& availability() const { return m_availability; }
    TranslationService& service() { return *m_service; }
    const std::shared_ptr<DictionarySource>& dictionary() const { return m_dictionary; }
    const std::shared_ptr<LanguageRecognizing>& languages() const { return m_languages; }

private:
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<LanguageRecognizing> m_languages;
    std::shared_ptr<DictionarySource> m_dictionary;
    std::unique_ptr<TranslationHistoryStore> m_history;
    std::unique_ptr<TranslationPreferences> m_preferences;
    std::unique_ptr<TranslationKeychain> m_keychain;
    std::shared_ptr<TranslationAvailability> m_availability;
    // Last: it goes first, while what its queued work asks is still there.
    std::unique_ptr<TranslationService> m_service;
};

} // namespace tulvo
