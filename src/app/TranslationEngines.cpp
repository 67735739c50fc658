#include "app/TranslationEngines.h"

#include "localization/Localization.h"
#include "network/QtHttpClient.h"
#include "translation/DictionarySource.h"
#include "translation/LanguageDetection.h"
#include "translation/OnDeviceTranslationProvider.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationService.h"

namespace tulvo {

TranslationEngines::TranslationEngines(Deps deps)
    : m_http(std::make_shared<QtHttpClient>(deps.clock)), m_languages(std::move(deps.platform.languages)),
      m_dictionary(std::move(deps.platform.dictionary)),
      m_history(std::make_unique<TranslationHistoryStore>(
          TranslationHistoryStore::Deps{deps.executor, *deps.clock, deps.dataFolder, deps.logFolder})),
      m_preferences(std::make_unique<TranslationPreferences>(TranslationPreferences::Deps{
          deps.settings, deps.product, *deps.texts, std::move(deps.preferredLanguages), *m_history,
          deps.executor})),
      m_keychain(std::make_unique<TranslationKeychain>(std::move(deps.platform.secrets), deps.settings,
                                                       deps.mainQueue, *deps.texts, deps.clock,
                                                       deps.logFolder)),
      m_availability(std::make_shared<TranslationAvailability>(TranslationAvailability::Deps{
          *m_preferences, *m_keychain, std::make_shared<UnavailableOnDeviceTranslation>(),
          CloudConnection{.http = m_http, .texts = deps.texts, .clock = deps.clock, .logFolder = deps.logFolder},
          deps.product, *deps.texts, deps.clock})),
      m_service(std::make_unique<TranslationService>(TranslationService::Deps{
          deps.mainQueue, deps.executor, deps.clock, m_availability, m_languages, *m_preferences, *m_history,
          deps.texts}))
{
}

TranslationEngines::~TranslationEngines() = default;

} // namespace tulvo
