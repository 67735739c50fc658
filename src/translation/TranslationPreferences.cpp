#include "translation/TranslationPreferences.h"

#include "core/BackgroundExecutor.h"
#include "localization/AppLanguage.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>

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
        preferences_detail::decodedProviders(m_deps.settings.current<TranslationSettings>().providers);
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
    m_deps.settings.set(
        &TranslationSettings::providers,
        preferences_detail::encodedProviders(TranslationProviderList::normalized(std::move(providers))));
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
    const TranslationSettings& settings = m_deps.settings.current<TranslationSettings>();
    const std::optional<QString>& engine = settings.legacyEngine;
    if (!engine || *engine == u"apple") return {};
    const QString preset = settings.legacyCloudPreset.value_or(u"openAI"_qs);
    if (*engine == u"deepL")
        return {TranslationProviderConfiguration{u"deepl"_qs,
                                                 u"DeepL"_qs,
                                                 Kind::documentTranslation,
                                                 {},
                                                 {},
                                                 settings.legacyDeepLFree,
                                                 u"deepl"_qs}};
    if (*engine == u"openAICompatible") {
        const bool deepSeek = preset == u"deepSeek";
        const TranslationProviderConfiguration preset_ = makeConfiguration(
            deepSeek ? TranslationProviderTemplate::deepSeek : TranslationProviderTemplate::openAI, {});
        const std::optional<QString>& endpoint = settings.legacyCloudEndpoint;
        const std::optional<QString>& model = settings.legacyCloudModel;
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
    if (std::exchange(m_selectionMigrationChecked, true)) return providers;
    if (m_deps.settings.current<TranslationSettings>().providerOrderMigrated) return providers;
    std::vector<TranslationProviderConfiguration> reordered = TranslationProviderList::applyingLegacyDefault(
        providers, m_deps.settings.current<TranslationSettings>().legacySelectedProvider);
    const bool moved = preferences_detail::ids(reordered) != preferences_detail::ids(providers);
    m_deps.settings.update<TranslationSettings>([&](TranslationSettings& record) {
        record.providerOrderMigrated = true;
        record.legacySelectedProvider.reset();
        if (moved) record.providers = preferences_detail::encodedProviders(reordered);
    });
    return reordered;
}

// --- Languages

QString TranslationPreferences::targetLanguage() const
{
    const std::optional<QString>& stored = m_deps.settings.current<TranslationSettings>().targetLanguage;
    if (stored && !stored->isEmpty()) return *stored;
    return TranslationLanguagePolicy::defaultTarget(
        m_deps.preferredLanguages(), offeredLanguages(),
        AppLanguage::code(m_deps.localization.resolvedLanguage()));
}

void TranslationPreferences::setTargetLanguage(const QString& code)
{
    m_deps.settings.set(&TranslationSettings::targetLanguage, TranslationLanguagePolicy::normalized(code));
    notify();
}

std::optional<QString> TranslationPreferences::secondaryLanguage() const
{
    const std::optional<QString>& stored = m_deps.settings.current<TranslationSettings>().secondaryLanguage;
    if (stored && *stored == QLatin1StringView(askEveryTimeTag)) return std::nullopt;
    if (stored && !stored->isEmpty()) return *stored;
    return TranslationLanguagePolicy::defaultSecondary(targetLanguage(), m_deps.preferredLanguages(),
                                                       offeredLanguages());
}

void TranslationPreferences::setSecondaryLanguage(const std::optional<QString>& code)
{
    m_deps.settings.set(&TranslationSettings::secondaryLanguage,
                        code ? TranslationLanguagePolicy::normalized(*code)
                             : QString::fromLatin1(askEveryTimeTag));
    notify();
}

void TranslationPreferences::makeDefaultTarget(const QString& code)
{
    const auto [target, secondary] =
        TranslationLanguagePolicy::promotingTarget(code, targetLanguage(), secondaryLanguage());
    m_deps.settings.update<TranslationSettings>([&](TranslationSettings& record) {
        record.targetLanguage = target;
        record.secondaryLanguage = secondary.value_or(QString::fromLatin1(askEveryTimeTag));
        record.languageHintDismissed = true;
    });
    notify();
}

std::vector<std::pair<QString, QString>> TranslationPreferences::onDevicePairs() const
{
    return m_deps.onDevicePairs ? m_deps.onDevicePairs() : std::vector<std::pair<QString, QString>>{};
}

QStringList TranslationPreferences::targetLanguages() const
{
    QStringList languages = offeredLanguages();
    for (const auto& [source, target] : onDevicePairs()) {
        for (const QString& code : {source, target}) {
            const bool listed = std::ranges::any_of(languages, [&code](const QString& known) {
                return TranslationLanguagePolicy::isSameLanguage(known, code);
            });
            if (!listed) languages.append(code);
        }
    }
    return languages;
}

QStringList TranslationPreferences::suggestedTargets(const QString& excluding, int limit) const
{
    const QStringList languages = targetLanguages();
    QStringList candidates = m_deps.preferredLanguages();
    candidates.append(u"en"_qs);
    candidates.append(languages);
    QStringList ordered;
    for (const QString& candidate : candidates) {
        const std::optional<QString> offered =
            TranslationLanguagePolicy::offeredLanguage(candidate, languages);
        if (!offered || TranslationLanguagePolicy::isSameLanguage(*offered, excluding) ||
            ordered.contains(*offered))
            continue;
        ordered.append(*offered);
    }

    // A cloud engine reaches every language; the on-device engine only its pairs.
    const std::vector<TranslationProviderConfiguration> engines = providers();
    const bool cloud = std::ranges::any_of(
        engines, [](const TranslationProviderConfiguration& engine) { return !engine.isOnDevice(); });
    const std::vector<std::pair<QString, QString>> pairs = onDevicePairs();
    const auto reachable = [&](const QString& code) {
        return cloud || std::ranges::any_of(pairs, [&](const std::pair<QString, QString>& pair) {
                   return TranslationLanguagePolicy::isSameLanguage(pair.first, excluding) &&
                          TranslationLanguagePolicy::isSameLanguage(pair.second, code);
               });
    };
    QStringList result;
    for (const bool reached : {true, false}) {
        for (const QString& code : ordered) {
            if (result.size() >= limit) return result;
            if (reachable(code) == reached) result.append(code);
        }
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
    return m_deps.settings.current<TranslationSettings>().historyEnabled;
}

void TranslationPreferences::setHistoryEnabled(bool enabled)
{
    m_deps.settings.set(&TranslationSettings::historyEnabled, enabled);
    notify();
}

int TranslationPreferences::historyDays() const
{
    const std::int64_t stored = m_deps.settings.current<TranslationSettings>().historyDays;
    return std::ranges::find(historyDayOptions, stored) != historyDayOptions.end() ? static_cast<int>(stored)
                                                                                   : kDefaultHistoryDays;
}

void TranslationPreferences::setHistoryDays(int days)
{
    m_deps.settings.set(&TranslationSettings::historyDays, days);
    m_deps.executor.post(m_lifetime, [&history = m_deps.history, days] { history.prune(days); });
    notify();
}

// --- Translation card

TranslationCardLayout TranslationPreferences::cardLayout() const
{
    return m_deps.settings.current<TranslationSettings>().cardLayout == u"horizontal"
               ? TranslationCardLayout::horizontal
               : TranslationCardLayout::vertical;
}

void TranslationPreferences::setCardLayout(TranslationCardLayout layout)
{
    m_deps.settings.set(&TranslationSettings::cardLayout,
                        layout == TranslationCardLayout::horizontal ? u"horizontal"_qs : u"vertical"_qs);
    notify();
}

std::optional<QSizeF> TranslationPreferences::cardSize() const
{
    const TranslationSettings& settings = m_deps.settings.current<TranslationSettings>();
    const double width = settings.cardWidth.value_or(0);
    const double height = settings.cardHeight.value_or(0);
    if (width >= kMinimumCardWidth && height >= kMinimumCardHeight) return QSizeF(width, height);
    return std::nullopt;
}

void TranslationPreferences::setCardSize(const std::optional<QSizeF>& size)
{
    m_deps.settings.update<TranslationSettings>([&size](TranslationSettings& record) {
        record.cardWidth = size ? std::optional(size->width()) : std::nullopt;
        record.cardHeight = size ? std::optional(size->height()) : std::nullopt;
    });
}

double TranslationPreferences::cardFontSize() const
{
    const double stored = m_deps.settings.current<TranslationSettings>().cardFontSize.value_or(0);
    if (!(stored > 0)) return kDefaultCardFontSize;
    return preferences_detail::roundedFontSize(stored);
}

void TranslationPreferences::setCardFontSize(double size)
{
    m_deps.settings.set(&TranslationSettings::cardFontSize, preferences_detail::roundedFontSize(size));
}

bool TranslationPreferences::languageHintDismissed() const
{
    return m_deps.settings.current<TranslationSettings>().languageHintDismissed;
}

void TranslationPreferences::setLanguageHintDismissed(bool dismissed)
{
    m_deps.settings.set(&TranslationSettings::languageHintDismissed, dismissed);
}

bool TranslationPreferences::showsLanguageHint() const
{
    return !languageHintDismissed() &&
           m_deps.settings.current<TranslationSettings>().languageHintShown < kLanguageHintShowings;
}

void TranslationPreferences::languageHintWasShown()
{
    m_deps.settings.set(&TranslationSettings::languageHintShown,
                        m_deps.settings.current<TranslationSettings>().languageHintShown + 1);
}

// --- Clipboard panel

std::optional<double> TranslationPreferences::clipPaneHeight() const
{
    const double stored = m_deps.settings.current<TranslationSettings>().clipPaneHeight.value_or(0);
    if (!(stored > 0)) return std::nullopt;
    return TranslationPaneHeight::clamped(stored);
}

void TranslationPreferences::setClipPaneHeight(const std::optional<double>& height)
{
    m_deps.settings.set(&TranslationSettings::clipPaneHeight,
                        height ? std::optional(TranslationPaneHeight::clamped(*height)) : std::nullopt);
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
