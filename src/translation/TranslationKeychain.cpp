#include "translation/TranslationKeychain.h"

#include "core/Clock.h"
#include "core/MainQueue.h"
#include "diagnostics/TulvoLog.h"
#include "localization/Localizer.h"
#include "ocr/TranslationDiagnostics.h"
#include "settings/SettingsService.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationSettings.h"

namespace tulvo {

namespace keychain_detail {

// The stored flag of `account`; a missing flag says no key, as a false one does.
bool flagged(const TranslationSettings& settings, const QString& account)
{
    const auto found = settings.keyFlags.find(account);
    return found != settings.keyFlags.end() && found->second;
}

} // namespace keychain_detail

TranslationKeychain::TranslationKeychain(std::shared_ptr<SecretStore> store, SettingsService& settings,
                                         std::shared_ptr<MainQueue> mainQueue, const Localizer& texts,
                                         std::shared_ptr<const Clock> clock, QString logFolder)
    : m_store(std::move(store)), m_settings(settings), m_mainQueue(std::move(mainQueue)), m_texts(texts),
      m_clock(std::move(clock)), m_logFolder(std::move(logFolder))
{
}

bool TranslationKeychain::hasKey(const QString& account) const
{
    {
        std::lock_guard lock(m_cacheLock);
        if (const auto cached = m_cache.find(account); cached != m_cache.end())
            return !cached->second.isEmpty();
    }
    return keychain_detail::flagged(m_settings.current<TranslationSettings>(), account);
}

void TranslationKeychain::flag(const QString& account, bool hasKey)
{
    m_mainQueue->async(m_lifetime, [this, account, hasKey] {
        if (keychain_detail::flagged(m_settings.current<TranslationSettings>(), account) == hasKey) return;
        m_settings.update<TranslationSettings>(
            [&](TranslationSettings& record) { record.keyFlags[account] = hasKey; });
    });
}

std::optional<QString> TranslationKeychain::apiKey(const QString& account)
{
    {
        std::lock_guard lock(m_cacheLock);
        if (const auto cached = m_cache.find(account); cached != m_cache.end()) {
            if (cached->second.isEmpty()) return std::nullopt;
            return cached->second;
        }
    }
    // Not under the lock: the secret service may take its time.
    const std::optional<QString> key = readFromStore(account);
    {
        std::lock_guard lock(m_cacheLock);
        m_cache[account] = key.value_or(QString());
    }
    flag(account, key.has_value());
    return key;
}

std::optional<QString> TranslationKeychain::readFromStore(const QString& account)
{
    const double startedAt = m_clock->uptime();
    const std::expected<std::optional<QString>, QString> read = m_store->read(account);
    const double ms = (m_clock->uptime() - startedAt) * 1000.0;
    TranslationDiagnostics::global(QStringLiteral("keychainReads"), 1);
    TranslationDiagnostics::global(QStringLiteral("keychainMs"), ms);
    if (ms > kSlowReadSeconds * 1000.0) {
        const QString status = !read   ? read.error()
                               : *read ? QStringLiteral("found")
                                       : QStringLiteral("no item");
        const QString note = QStringLiteral("SLOW Keychain read '%1': %2ms (%3)")
                                 .arg(account, QString::asprintf("%.0f", ms), status);
        if (m_logFolder.isEmpty())
            TranslationDiagnostics::note(note);
        else
            TranslationDiagnostics::note(note, m_logFolder, *m_clock);
    }
    {
        std::lock_guard lock(m_cacheLock);
        if (read)
            m_readProblems.erase(account);
        else
            m_readProblems[account] = worded(read.error()).value_or(read.error());
    }
    if (!read || !*read || (*read)->isEmpty()) return std::nullopt;
    return **read;
}

std::expected<void, QString> TranslationKeychain::save(const QString& key, const QString& account)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) return remove(account);
    {
        std::lock_guard lock(m_cacheLock);
        m_cache[account] = trimmed;
        m_readProblems.erase(account);
    }
    flag(account, true);
    if (const auto written = m_store->write(account, trimmed); !written) {
        TulvoLog::plain(QStringLiteral("[Tulvo] translation keychain add failed for ") + account +
                        QStringLiteral(": ") + written.error());
        if (std::optional<QString> told = worded(written.error())) return std::unexpected(std::move(*told));
        // The store's description never holds the secret, and it is the only place that says why
        // (a dismissed prompt, a locked keyring).
        return std::unexpected(m_texts.text(QStringLiteral("translate.apiKey.saveFailed"), written.error()));
    }
    return {};
}

std::optional<QString> TranslationKeychain::worded(const QString& description) const
{
    switch (m_store->problemOf(description)) {
    case SecretStoreProblem::unreachable:
        return m_texts.text(QStringLiteral("translate.apiKey.keyringUnreachable"));
    case SecretStoreProblem::noDefaultCollection:
        return m_texts.text(QStringLiteral("translate.apiKey.noDefaultKeyring"));
    case SecretStoreProblem::other: break;
    }
    return std::nullopt;
}

void TranslationKeychain::remember(const QString& key, const QString& account)
{
    std::lock_guard lock(m_cacheLock);
    m_cache[account] = key.trimmed();
    m_readProblems.erase(account);
}

std::optional<QString> TranslationKeychain::readProblem(const QString& account) const
{
    std::lock_guard lock(m_cacheLock);
    const auto found = m_readProblems.find(account);
    if (found == m_readProblems.end()) return std::nullopt;
    return found->second;
}

std::expected<void, QString> TranslationKeychain::remove(const QString& account)
{
    {
        std::lock_guard lock(m_cacheLock);
        m_cache[account] = QString();
        m_readProblems.erase(account);
    }
    flag(account, false);
    if (!m_store->remove(account))
        return std::unexpected(m_texts.text(QStringLiteral("translate.apiKey.removeFailed")));
    return {};
}

QString TranslationKeychain::silentMessage(const Localizer& texts)
{
    return texts.text(QStringLiteral("translate.apiKey.keyringSilent"), int(kPatienceSeconds));
}

void TranslationKeychain::invalidateCache()
{
    std::lock_guard lock(m_cacheLock);
    m_cache.clear();
}

} // namespace tulvo
