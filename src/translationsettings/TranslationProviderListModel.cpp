#include "translationsettings/TranslationProviderListModel.h"

#include "core/MainQueue.h"
#include "core/SerialQueue.h"
#include "localization/Localizer.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationPreferences.h"

#include <QUrl>

#include <algorithm>
#include <array>

namespace tulvo {

namespace provider_list_detail {

QString trimmed(const QString& text)
{
    return text.trimmed();
}

template <typename... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace provider_list_detail

bool TranslationProviderDraft::isSavable() const
{
    if (!configuration.isComplete()) return false;
    // The cloud engine sends the key to this endpoint: one it would refuse, or one that would carry
    // the key in clear text, is not saved.
    if (configuration.endpointProblem()) return false;
    return hasStoredKey || !provider_list_detail::trimmed(apiKey).isEmpty();
}

TranslationProviderListModel::TranslationProviderListModel(Deps deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)),
      m_selectedID(TranslationProviderConfiguration::onDeviceID.toString())
{
    const auto& preferences = m_deps.preferences;
    m_targetLanguage = preferences.targetLanguage();
    m_secondaryLanguage = preferences.secondaryLanguage().value_or(
        QString::fromLatin1(TranslationPreferences::askEveryTimeTag));
    m_historyEnabled = preferences.historyEnabled();
    m_historyDays = preferences.historyDays();
    reload();
    m_preferencesSubscription = m_deps.preferences.subscribe(m_lifetime.bind([this] { reload(); }));
}

TranslationProviderListModel::~TranslationProviderListModel() = default;

bool TranslationProviderListModel::hasCloudProvider() const
{
    return std::ranges::any_of(m_providers, [](const auto& provider) { return !provider.isOnDevice(); });
}

bool TranslationProviderListModel::showsLanguagePacks() const
{
    return m_deps.onDeviceSupported &&
           std::ranges::any_of(m_providers, [](const auto& provider) { return provider.isOnDevice(); });
}

bool TranslationProviderListModel::hasStoredKey(const TranslationProviderConfiguration& provider) const
{
    return m_deps.keychain.hasKey(provider.keychainAccount);
}

void TranslationProviderListModel::reload()
{
    const TranslationPreferences& preferences = m_deps.preferences;
    m_providers = preferences.providers();
    m_selectedID = m_providers.empty() ? TranslationProviderConfiguration::onDeviceID.toString()
                                       : m_providers.front().id;
    m_targetLanguage = preferences.targetLanguage();
    m_secondaryLanguage = preferences.secondaryLanguage().value_or(
        QString::fromLatin1(TranslationPreferences::askEveryTimeTag));
    m_historyEnabled = preferences.historyEnabled();
    m_historyDays = preferences.historyDays();
    Q_EMIT changed();
}

void TranslationProviderListModel::add(TranslationProviderTemplate providerTemplate)
{
    const QString id = TranslationProviderList::freshID(providerTemplate, m_providers);
    TranslationProviderConfiguration configuration = makeConfiguration(providerTemplate, id);
    if (configuration.name.isEmpty())
        configuration.name = m_deps.texts.string(QStringLiteral("translate.provider.custom"));
    setEditing(TranslationProviderDraft{std::move(configuration), {}, false, true});
}

void TranslationProviderListModel::edit(const TranslationProviderConfiguration& provider)
{
    setEditing(TranslationProviderDraft{provider, {}, hasStoredKey(provider), false});
}

void TranslationProviderListModel::setEditing(std::optional<TranslationProviderDraft> draft)
{
    if (m_editing == draft) return;
    m_editing = std::move(draft);
    Q_EMIT editingChanged();
}

void TranslationProviderListModel::commit(const TranslationProviderDraft& draft)
{
    // The edited engine keeps its place, the on-device one included: the user's order (and so the
    // default engine) stays as it was. A new engine goes last.
    std::vector<TranslationProviderConfiguration> list = m_providers;
    const auto found = std::ranges::find(list, draft.configuration.id, &TranslationProviderConfiguration::id);
    if (found != list.end())
        *found = draft.configuration;
    else
        list.push_back(draft.configuration);

    const QString key = provider_list_detail::trimmed(draft.apiKey);
    if (!key.isEmpty()) saveKey(key, draft.configuration.keychainAccount);

    m_deps.preferences.setProviders(std::move(list));
    if (m_deps.clearTranslationCache) m_deps.clearTranslationCache();
    m_verdicts.erase(draft.configuration.id);
    setEditing(std::nullopt);
    reload();
}

void TranslationProviderListModel::remove(const TranslationProviderConfiguration& provider)
{
    if (provider.isOnDevice()) return;
    removeKey(provider.keychainAccount);
    std::vector<TranslationProviderConfiguration> list = m_providers;
    std::erase_if(list, [&](const auto& each) { return each.id == provider.id; });
    m_deps.preferences.setProviders(std::move(list));
    m_verdicts.erase(provider.id);
    if (m_deps.clearTranslationCache) m_deps.clearTranslationCache();
    reload();
}

void TranslationProviderListModel::move(int from, int to)
{
    if (from == to) return;
    m_deps.preferences.setProviders(TranslationProviderList::moved(m_providers, from, to));
    reload();
}

void TranslationProviderListModel::test(const TranslationProviderConfiguration& provider)
{
    const std::uint64_t generation = ++m_testGeneration;
    m_testingID = provider.id;
    m_verdicts.erase(provider.id);
    Q_EMIT changed();
    if (!m_deps.test) return;
    const QString id = provider.id;
    m_deps.test(provider, m_lifetime.bind([this, generation, id](TranslationConnectionTest::Outcome outcome) {
        // A test started after this one has taken its place: its outcome counts, this one does not.
        if (generation != m_testGeneration) return;
        m_testingID.reset();
        m_verdicts[id] = verdict(outcome, m_deps.texts);
        Q_EMIT changed();
    }));
}

std::optional<QString>
TranslationProviderListModel::verdictText(const TranslationProviderConfiguration& provider) const
{
    const auto found = m_verdicts.find(provider.id);
    if (found == m_verdicts.end()) return std::nullopt;
    return found->second.text;
}

void TranslationProviderListModel::setTargetLanguage(const QString& code)
{
    if (code == m_targetLanguage) return;
    m_targetLanguage = code;
    m_deps.preferences.setTargetLanguage(code);
}

void TranslationProviderListModel::setSecondaryLanguage(const QString& code)
{
    if (code == m_secondaryLanguage) return;
    m_secondaryLanguage = code;
    if (code == QLatin1String(TranslationPreferences::askEveryTimeTag))
        m_deps.preferences.setSecondaryLanguage(std::nullopt);
    else
        m_deps.preferences.setSecondaryLanguage(code);
}

void TranslationProviderListModel::setHistoryEnabled(bool enabled)
{
    if (enabled == m_historyEnabled) return;
    m_historyEnabled = enabled;
    m_deps.preferences.setHistoryEnabled(enabled);
}

void TranslationProviderListModel::setHistoryDays(int days)
{
    if (days == m_historyDays) return;
    m_historyDays = days;
    m_deps.preferences.setHistoryDays(days);
}

void TranslationProviderListModel::saveKey(const QString& key, const QString& account)
{
    // A keyring that shows a prompt of its own holds the write until someone answers it, maybe
    // never: past the keychain's patience the user is told where the key is waiting.
    struct Wait {
        bool answered = false;
        Cancellable patience;
    };
    const auto wait = std::make_shared<Wait>();
    wait->patience = m_deps.mainQueue->after(TranslationKeychain::kPatienceSeconds, m_lifetime, [this, wait] {
        if (wait->answered) return;
        Q_EMIT keyStoreFailed(TranslationKeychain::silentMessage(m_deps.texts));
    });
    // The keychain outlives the model; only the answer's hop back is tied to the model.
    TranslationKeychain& keychain = m_deps.keychain;
    // A test of the engine uses the key at once, whatever the writes queued before this one wait on.
    keychain.remember(key, account);
    auto answer = onMainThread<std::optional<QString>>(m_deps.mainQueue, m_lifetime,
                                                       [this, wait](const std::optional<QString>& failure) {
                                                           wait->answered = true;
                                                           wait->patience.cancel();
                                                           if (failure)
                                                               Q_EMIT keyStoreFailed(*failure);
                                                           else
                                                               Q_EMIT keyStored();
                                                           // The key's flag has landed: the summaries
                                                           // read it.
                                                           Q_EMIT changed();
                                                       });
    m_deps.keyWrites.async([&keychain, key, account, answer = std::move(answer)] {
        const auto saved = keychain.save(key, account);
        answer(saved ? std::nullopt : std::optional<QString>(saved.error()));
    });
}

void TranslationProviderListModel::removeKey(const QString& account)
{
    TranslationKeychain& keychain = m_deps.keychain;
    auto answer = onMainThread<std::optional<QString>>(m_deps.mainQueue, m_lifetime,
                                                       [this](const std::optional<QString>& failure) {
                                                           if (failure) Q_EMIT keyStoreFailed(*failure);
                                                       });
    m_deps.keyWrites.async([&keychain, account, answer = std::move(answer)] {
        const auto removed = keychain.remove(account);
        answer(removed ? std::nullopt : std::optional<QString>(removed.error()));
    });
}

TranslationProviderListModel::Verdict
TranslationProviderListModel::verdict(const TranslationConnectionTest::Outcome& outcome,
                                      const Localizer& texts)
{
    using Test = TranslationConnectionTest;
    return std::visit(
        provider_list_detail::Overloaded{
            [&](const Test::Success& success) {
                const QString seconds = texts.text(QStringLiteral("translate.test.seconds"), success.seconds);
                return Verdict{Verdict::Kind::success,
                               success.pairLabel + kSeparator.toString() + seconds + kSeparator.toString() +
                                   success.translation,
                               std::nullopt,
                               {}};
            },
            [](const Test::PackMissing& missing) {
                return Verdict{Verdict::Kind::packMissing, missing.message, missing.source, missing.target};
            },
            [](const Test::Failure& failure) {
                return Verdict{Verdict::Kind::failed, failure.message, std::nullopt, {}};
            },
        },
        outcome);
}

QString TranslationProviderListModel::summary(const TranslationProviderConfiguration& provider, bool hasKey,
                                              bool onDeviceSupported, const Localizer& texts)
{
    const auto localized = [&texts](const QString& key) { return texts.string(key); };
    QStringList parts;
    const QString kindLabel = localized(titleKey(provider.kind));
    if (kindLabel != provider.displayName(localized)) parts << kindLabel;

    if (needsEndpointAndModel(provider.kind)) {
        const QString model = provider.model.trimmed();
        if (!model.isEmpty()) parts << model;
        const QUrl endpoint(provider.endpoint.trimmed());
        if (endpoint.isValid() && !endpoint.host().isEmpty()) parts << endpoint.host();
    }
    if (provider.isOnDevice()) {
        if (!onDeviceSupported) parts << localized(QStringLiteral("translate.provider.incomplete"));
    } else {
        if (provider.kind == TranslationProviderKind::documentTranslation)
            parts << (provider.usesFreePlanHost ? QStringLiteral("API Free") : QStringLiteral("API Pro"));
        if (!(provider.isComplete() && hasKey))
            parts << localized(hasKey ? QStringLiteral("translate.provider.incomplete")
                                      : QStringLiteral("translate.provider.needsKey"));
    }
    return parts.join(kSeparator.toString());
}

} // namespace tulvo
