#include "translation/TranslationAvailability.h"

#include "localization/Localizer.h"
#include "translation/OnDeviceTranslationProvider.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationPreferences.h"

#include <algorithm>

namespace tulvo {

TranslationAvailability::TranslationAvailability(Deps deps) : m_deps(std::move(deps)) {}

std::vector<TranslationProviderConfiguration> TranslationAvailability::providers() const
{
    return m_deps.preferences.providers();
}

bool TranslationAvailability::onDeviceEngineSupported() const
{
    return m_deps.onDevice && m_deps.onDevice->isSupported();
}

bool TranslationAvailability::isReady(const TranslationProviderConfiguration& configuration) const
{
    if (configuration.isOnDevice()) return onDeviceEngineSupported();
    return configuration.isComplete() && m_deps.keychain.hasKey(configuration.keychainAccount);
}

bool TranslationAvailability::isAvailable() const
{
    TranslationDiagnostics::global(u"availabilityChecks"_qs, 1);
    const std::vector<TranslationProviderConfiguration> list = providers();
    return std::ranges::any_of(list, [this](const auto& configuration) { return isReady(configuration); });
}

QString TranslationAvailability::unavailableReasonKey() const
{
    if (m_deps.product != BuildProduct::tulvo) return QString::fromLatin1(kNeedsOnDeviceKey);
    return QString::fromLatin1(onDeviceEngineSupported() ? kNeedsKeyKey : kNeedsOnDeviceOrCloudKey);
}

TranslationProviderConfiguration TranslationAvailability::defaultProvider() const
{
    const std::vector<TranslationProviderConfiguration> list = providers();
    return list.empty() ? TranslationProviderConfiguration::onDevice() : list.front();
}

std::optional<TranslationProviderConfiguration> TranslationAvailability::providerForNewTranslation() const
{
    const std::vector<TranslationProviderConfiguration> list = providers();
    const TranslationProviderConfiguration candidate = TranslationProviderList::resolve(
        list.empty() ? std::optional<QString>() : std::optional<QString>(list.front().id), list);
    if (isReady(candidate)) return candidate;
    for (const TranslationProviderConfiguration& configuration : list)
        if (isReady(configuration)) return configuration;
    return std::nullopt;
}

std::optional<TranslationProviderConfiguration>
TranslationAvailability::fallThrough(const TranslationProviderConfiguration& configuration) const
{
    if (!configuration.isOnDevice()) return std::nullopt;
    const std::vector<TranslationProviderConfiguration> list = providers();
    auto next = std::ranges::find_if(list, [](const auto& entry) { return entry.isOnDevice(); });
    next = next == list.end() ? list.begin() : std::next(next);
    for (; next != list.end(); ++next)
        if (!next->isOnDevice() && isReady(*next)) return *next;
    return std::nullopt;
}

std::shared_ptr<TranslationProviding>
TranslationAvailability::engine(const TranslationProviderConfiguration& configuration,
                                bool userInitiated) const
{
    if (configuration.isOnDevice()) {
        if (!onDeviceEngineSupported()) return nullptr;
        return std::make_shared<OnDeviceTranslationProvider>(m_deps.onDevice, userInitiated, m_deps.localizer,
                                                             m_deps.clock);
    }
    const std::optional<QString> key = m_deps.keychain.apiKey(configuration.keychainAccount);
    if (!key) return nullptr;
    return std::make_shared<CloudTranslationProvider>(configuration, *key, m_deps.cloud);
}

std::optional<QString>
TranslationAvailability::keyProblem(const TranslationProviderConfiguration& configuration) const
{
    if (configuration.isOnDevice()) return std::nullopt;
    return m_deps.keychain.readProblem(configuration.keychainAccount);
}

std::shared_ptr<TranslationProviding> TranslationAvailability::provider(bool userInitiated) const
{
    const std::optional<TranslationProviderConfiguration> configuration = providerForNewTranslation();
    return configuration ? engine(*configuration, userInitiated) : nullptr;
}

QString TranslationAvailability::displayName(const QString& providerID) const
{
    for (const TranslationProviderConfiguration& configuration : providers())
        if (configuration.id == providerID)
            return configuration.displayName(
                [this](const QString& key) { return m_deps.localizer.string(key); });
    return providerID;
}

} // namespace tulvo
