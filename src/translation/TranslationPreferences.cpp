#include "translation/TranslationPreferences.h"

#include "core/BackgroundExecutor.h"
#include "localization/AppLanguage.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "settings/UserDefaults.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationLanguagePolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace preferences_detail {

// The stored engine list, or none when it is absent or any part of it cannot be read.
std::optional<std::vector<TranslationProviderConfiguration>>
decodedProviders(const std::optional<QByteArray>& data)
{
    if (!data) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    std::vector<TranslationProviderConfiguration> providers;
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject()) return std::nullopt;
        auto configuration = TranslationProviderConfiguration::fromJson(element.toObject());
        if (!configuration) return std::nullopt;
        providers.push_back(std::move(*configuration));
    }
    return providers;
}

QByteArray encodedProviders(const std::vector<TranslationProviderConfiguration>& providers)
{
    QJsonArray array;
    for (const TranslationProviderConfiguration& configuration : providers)
        array.append(configuration.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QStringList ids(const std::vector<TranslationProviderConfiguration>& providers)
{
    QStringList result;
    for (const TranslationProviderConfiguration& configuration : providers)
        result.append(configuration.id);
    return result;
}

double roundedFontSize(double size)
{
    return std::clamp(std::round(size), TranslationPreferences::kMinimumCardFontSize,
                      TranslationPreferences::kMaximumCardFontSize);
}

} // namespace preferences_detail

double TranslationPaneHeight::clamped(double height)
{
    return std::clamp(height, minimum, maximum);
}

double TranslationPaneHeight::resolved(double height, double available)
{
    const double wanted = clamped(height);
    if (available > 0) return std::min(wanted, std::max(available - minimumContentAbove, minimum));
    return wanted;
}

const QStringList& TranslationPreferences::offeredLanguages()
{
    static const QStringList languages{u"zh-Hans"_qs, u"zh-Hant"_qs, u"en"_qs, u"ja"_qs, u"ko"_qs,
                                       u"de"_qs,      u"fr"_qs,      u"es"_qs, u"it"_qs, u"pt"_qs,
                                       u"ru"_qs,      u"ar"_qs,      u"hi"_qs, u"id"_qs, u"th"_qs,
                                       u"vi"_qs,      u"tr"_qs,      u"nl"_qs, u"pl"_qs, u"uk"_qs};
    return languages;
}

TranslationPreferences::TranslationPreferences(Deps deps) : m_deps(std::move(deps)) {}

TranslationPreferences::~TranslationPreferences() = default;

// --- Engines

std::vector<TranslationProviderConfiguration> TranslationPreferences::providers() const
{
    // Stored data that cannot be read is left as it is, for the next write of the list to replace.
    std::optional<std::vector<TranslationProviderConfiguration>> stored =
        preferences_detail::decodedProviders(m_deps.defaults.dataForKey(kProvidersKey));
    std::vector<TranslationProviderConfiguration> list =
        stored ? std::move(*stored) : migratedFromLegacyEngineSettings();
    list = migrateSelectionIntoOrder(TranslationProviderList::normalized(std::move(list)));
    if (m_deps.product != BuildProduct::tulvo)
        std::erase_if(list,
                      [](const TranslationProviderConfiguration& entry) { return !entry.isOnDevice(); });
    return list;
}

void TranslationPreferences::setProviders(std::vector<TranslationProviderConfiguration> providers)
{
    m_deps.defaults.setData(kProvidersKey, preferences_detail::encodedProviders(
                                               TranslationProviderList::normalized(std::move(providers))));
    notify();
}

TranslationProviderConfiguration TranslationPreferences::selectedProvider() const
{
    const std::vector<TranslationProviderConfiguration> list = providers();
    return list.empty() ? TranslationProviderConfiguration::onDevice() : list.front();
}

QString TranslationPreferences::selectedProviderID() const
{
    return selectedProvider().id;
}

std::optional<TranslationProviderConfiguration> TranslationPreferences::provider(const QString& id) const
{
    for (TranslationProviderConfiguration& configuration : providers())
        if (configuration.id == id) return std::move(configuration);
    return std::nullopt;
}

void TranslationPreferences::moveProvider(int from, int to)
{
    setProviders(TranslationProviderList::moved(providers(), from, to));
}

std::vector<TranslationProviderConfiguration> TranslationPreferences::migratedFromLegacyEngineSettings() const
{
    using Kind = TranslationProviderConfiguration::Kind;
    const UserDefaults& defaults = m_deps.defaults;
    const std::optional<QString> engine = defaults.stringForKey(kLegacyEngineKey);
    if (!engine || *engine == u"apple") return {};
    const QString preset = defaults.stringForKey(kLegacyCloudPresetKey).value_or(u"openAI"_qs);
    if (*engine == u"deepL") {
        const bool free =
            defaults.objectForKey(kLegacyDeepLFreeKey) ? defaults.boolForKey(kLegacyDeepLFreeKey) : true;
        return {TranslationProviderConfiguration{
            u"deepl"_qs, u"DeepL"_qs, Kind::documentTranslation, {}, {}, free, u"deepl"_qs}};
    }
    if (*engine == u"openAICompatible") {
        const bool deepSeek = preset == u"deepSeek";
        const TranslationProviderConfiguration preset_ = makeConfiguration(
            deepSeek ? TranslationProviderTemplate::deepSeek : TranslationProviderTemplate::openAI, {});
        const std::optional<QString> endpoint = defaults.stringForKey(kLegacyCloudEndpointKey);
        const std::optional<QString> model = defaults.stringForKey(kLegacyCloudModelKey);
        return {TranslationProviderConfiguration{
            deepSeek ? u"deepSeek"_qs : u"openAI"_qs, deepSeek ? u"DeepSeek"_qs : u"OpenAI"_qs,
            Kind::chatCompletions, endpoint && !endpoint->isEmpty() ? *endpoint : preset_.endpoint,
            model && !model->isEmpty() ? *model : preset_.model, true, u"openai-compatible."_qs + preset}};
    }
    return {};
}

std::vector<TranslationProviderConfiguration> TranslationPreferences::migrateSelectionIntoOrder(
    std::vector<TranslationProviderConfiguration> providers) const
{
    if (m_selectionMigrationChecked.exchange(true)) return providers;
    UserDefaults& defaults = m_deps.defaults;
    if (defaults.boolForKey(kProviderOrderMigratedKey)) return providers;
    const UserDefaults::Batch batch(defaults);
    defaults.setBool(kProviderOrderMigratedKey, true);
    const std::optional<QString> selected = defaults.stringForKey(kLegacySelectedProviderKey);
    std::vector<TranslationProviderConfiguration> reordered =
        TranslationProviderList::applyingLegacyDefault(providers, selected);
    defaults.removeObject(kLegacySelectedProviderKey);
    if (preferences_detail::ids(reordered) != preferences_detail::ids(providers))
        defaults.setData(kProvidersKey, preferences_detail::encodedProviders(reordered));
    return reordered;
}

// --- Languages

QString TranslationPreferences::targetLanguage() const
{
    const std::optional<QString> stored = m_deps.defaults.stringForKey(kTargetLanguageKey);
    if (stored && !stored->isEmpty()) return *stored;
    return TranslationLanguagePolicy::defaultTarget(
        m_deps.preferredLanguages(), offeredLanguages(),
        AppLanguage::code(m_deps.localization.resolvedLanguage()));
}

void TranslationPreferences::setTargetLanguage(const QString& code)
{
    m_deps.defaults.setString(kTargetLanguageKey, TranslationLanguagePolicy::normalized(code));
    notify();
}

std::optional<QString> TranslationPreferences::secondaryLanguage() const
{
    const std::optional<QString> stored = m_deps.defaults.stringForKey(kSecondaryLanguageKey);
    if (stored && *stored == QLatin1StringView(askEveryTimeTag)) return std::nullopt;
    if (stored && !stored->isEmpty()) return *stored;
    return TranslationLanguagePolicy::defaultSecondary(targetLanguage(), m_deps.preferredLanguages(),
                                                       offeredLanguages());
}

void TranslationPreferences::setSecondaryLanguage(const std::optional<QString>& code)
{
    m_deps.defaults.setString(kSecondaryLanguageKey, code ? TranslationLanguagePolicy::normalized(*code)
                                                          : QString::fromLatin1(askEveryTimeTag));
    notify();
}

void TranslationPreferences::makeDefaultTarget(const QString& code)
{
    const auto [target, secondary] =
        TranslationLanguagePolicy::promotingTarget(code, targetLanguage(), secondaryLanguage());
    {
        const UserDefaults::Batch batch(m_deps.defaults);
        m_deps.defaults.setString(kTargetLanguageKey, target);
        m_deps.defaults.setString(kSecondaryLanguageKey,
                                  secondary.value_or(QString::fromLatin1(askEveryTimeTag)));
        m_deps.defaults.setBool(kLanguageHintDismissedKey, true);
    }
    notify();
}

QStringList TranslationPreferences::suggestedTargets(const QString& excluding, int limit) const
{
    QStringList candidates = m_deps.preferredLanguages();
    candidates.append(u"en"_qs);
    candidates.append(offeredLanguages());
    QStringList result;
    for (const QString& candidate : candidates) {
        if (result.size() >= limit) break;
        const std::optional<QString> offered =
            TranslationLanguagePolicy::offeredLanguage(candidate, offeredLanguages());
        if (!offered || TranslationLanguagePolicy::isSameLanguage(*offered, excluding) ||
            result.contains(*offered))
            continue;
        result.append(*offered);
    }
    return result;
}

QString TranslationPreferences::displayName(const QString& code) const
{
    return LanguageDisplayName::of(code, m_deps.localization);
}

// --- History

bool TranslationPreferences::historyEnabled() const
{
    return m_deps.defaults.objectForKey(kHistoryEnabledKey) ? m_deps.defaults.boolForKey(kHistoryEnabledKey)
                                                            : true;
}

void TranslationPreferences::setHistoryEnabled(bool enabled)
{
    m_deps.defaults.setBool(kHistoryEnabledKey, enabled);
    notify();
}

int TranslationPreferences::historyDays() const
{
    if (!m_deps.defaults.objectForKey(kHistoryDaysKey)) return kDefaultHistoryDays;
    const std::int64_t stored = m_deps.defaults.integerForKey(kHistoryDaysKey);
    return std::ranges::find(historyDayOptions, stored) != historyDayOptions.end() ? static_cast<int>(stored)
                                                                                   : kDefaultHistoryDays;
}

void TranslationPreferences::setHistoryDays(int days)
{
    m_deps.defaults.setInteger(kHistoryDaysKey, days);
    m_deps.executor.post(m_lifetime, [&history = m_deps.history, days] { history.prune(days); });
    notify();
}

// --- Translation card

TranslationCardLayout TranslationPreferences::cardLayout() const
{
    return m_deps.defaults.stringForKey(kCardLayoutKey) == u"horizontal" ? TranslationCardLayout::horizontal
                                                                         : TranslationCardLayout::vertical;
}

void TranslationPreferences::setCardLayout(TranslationCardLayout layout)
{
    m_deps.defaults.setString(kCardLayoutKey, layout == TranslationCardLayout::horizontal ? u"horizontal"_qs
                                                                                          : u"vertical"_qs);
    notify();
}

std::optional<QSizeF> TranslationPreferences::cardSize() const
{
    const double width = m_deps.defaults.doubleForKey(kCardWidthKey);
    const double height = m_deps.defaults.doubleForKey(kCardHeightKey);
    if (width >= kMinimumCardWidth && height >= kMinimumCardHeight) return QSizeF(width, height);
    return std::nullopt;
}

void TranslationPreferences::setCardSize(const std::optional<QSizeF>& size)
{
    const UserDefaults::Batch batch(m_deps.defaults);
    if (!size) {
        m_deps.defaults.removeObject(kCardWidthKey);
        m_deps.defaults.removeObject(kCardHeightKey);
        return;
    }
    m_deps.defaults.setDouble(kCardWidthKey, size->width());
    m_deps.defaults.setDouble(kCardHeightKey, size->height());
}

double TranslationPreferences::cardFontSize() const
{
    const double stored = m_deps.defaults.doubleForKey(kCardFontSizeKey);
    if (!(stored > 0)) return kDefaultCardFontSize;
    return preferences_detail::roundedFontSize(stored);
}

void TranslationPreferences::setCardFontSize(double size)
{
    m_deps.defaults.setDouble(kCardFontSizeKey, preferences_detail::roundedFontSize(size));
}

bool TranslationPreferences::languageHintDismissed() const
{
    return m_deps.defaults.boolForKey(kLanguageHintDismissedKey);
}

void TranslationPreferences::setLanguageHintDismissed(bool dismissed)
{
    m_deps.defaults.setBool(kLanguageHintDismissedKey, dismissed);
}

bool TranslationPreferences::showsLanguageHint() const
{
    return !languageHintDismissed() &&
           m_deps.defaults.integerForKey(kLanguageHintShownKey) < kLanguageHintShowings;
}

void TranslationPreferences::languageHintWasShown()
{
    m_deps.defaults.setInteger(kLanguageHintShownKey,
                               m_deps.defaults.integerForKey(kLanguageHintShownKey) + 1);
}

// --- Clipboard panel

std::optional<double> TranslationPreferences::clipPaneHeight() const
{
    const double stored = m_deps.defaults.doubleForKey(kClipPaneHeightKey);
    if (!(stored > 0)) return std::nullopt;
    return TranslationPaneHeight::clamped(stored);
}

void TranslationPreferences::setClipPaneHeight(const std::optional<double>& height)
{
    if (!height) {
        m_deps.defaults.removeObject(kClipPaneHeightKey);
        return;
    }
    m_deps.defaults.setDouble(kClipPaneHeightKey, TranslationPaneHeight::clamped(*height));
}

Subscription TranslationPreferences::subscribe(std::function<void()> onChange)
{
    return m_changed.subscribe(std::move(onChange));
}

void TranslationPreferences::notify()
{
    m_changed.notify();
}

} // namespace tulvo
