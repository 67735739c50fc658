#pragma once

// The API keys of the cloud translation engines, one secret per engine account in the desktop's
// secret service (service "app.tulvo.translation", attribute "account"; never a plain file).
//
// Beside the secrets it keeps a flag per account in the settings record (stored as
// "translation.hasKey.<account>"), which answers whether a key is stored without touching the secret
// service, and a cache of the keys read in this process, so that each account's secret is read at
// most once. A cached empty text records that the account has no key.
//
// Keys never reach a log or a message: lines name the account and the store's own failure only.
//
// Threads: apiKey, save, remove and invalidateCache may be called from any thread; they may wait on
// the secret service (a D-Bus round trip, or a prompt to unlock the keyring): call them off the GUI
// thread; remember only takes the cache's lock and may be called on the GUI thread. The flags they
// change are written on the main queue, after the call. hasKey never reads the secret service and
// belongs to the main thread (the settings service's).

#include "core/Lifetime.h"
#include "core/SecretStore.h"

#include <QString>

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tulvo {

class Clock;
class Localizer;
class MainQueue;
class SettingsService;

// Made once by the application, over the secret service and the user defaults.
class TranslationKeychain {
public:
    static constexpr auto service = u"app.tulvo.translation";
    // A secret-service read that takes longer is noted in the translation log.
    static constexpr double kSlowReadSeconds = 0.02;
    // A call that has not answered in this long is told to the user as waiting: the keyring is most
    // likely showing a prompt of its own (unlock, or a password for a new keyring) that nobody has
    // answered yet, and its window may hold the pointer and keyboard meanwhile.
    static constexpr double kPatienceSeconds = 30;

    // `settings` and `texts` must outlive the keychain; flag changes reach `settings` through
    // `mainQueue`; `clock` times the reads. Notes go to the translation log in `logFolder`, or in the
    // launch log's folder when it is empty.
    TranslationKeychain(std::shared_ptr<SecretStore> store, SettingsService& settings,
                        std::shared_ptr<MainQueue> mainQueue, const Localizer& texts,
                        std::shared_ptr<const Clock> clock, QString logFolder = {});
    TranslationKeychain(const TranslationKeychain&) = delete;
    TranslationKeychain& operator=(const TranslationKeychain&) = delete;

    // Whether the account has a key: the cache when it knows the account, else the flag. Never reads
    // the secret service.
    bool hasKey(const QString& account) const;
    // The key, or none when there is none or it cannot be read (the flag is then corrected to match).
    std::optional<QString> apiKey(const QString& account);
    // Stores the key, trimmed of white space and line breaks; a key that is empty once trimmed removes
    // the account's key instead. The cache and the flag take the key before the secret service is
    // asked and keep it when that fails, so the key serves this process until it ends. The error is a
    // text for the user that says why the secret service refused.
    std::expected<void, QString> save(const QString& key, const QString& account);
    // Takes the key (trimmed; none when blank) into the cache at once, without the secret service: a
    // key about to be saved then serves this process even while save() still waits its turn.
    void remember(const QString& key, const QString& account);
    // Removes the account's key; success also when there was none. The error is a text for the user.
    std::expected<void, QString> remove(const QString& account);
    // Forgets the keys read so far.
    void invalidateCache();
    // Why the account's last read from the secret service failed (never the key): in the program's
    // words when the service cannot be reached or has no keyring to keep keys in, else in the
    // service's; none when it answered, or was not asked since a save or removal.
    std::optional<QString> readProblem(const QString& account) const;

    // The text shown when a keyring call has waited kPatienceSeconds without an answer.
    static QString silentMessage(const Localizer& texts);

private:
    // The store's description of a failure, in the program's words where the store tells what it
    // means; as it stands otherwise.
    std::optional<QString> worded(const QString& description) const;

public:
private:
    std::optional<QString> readFromStore(const QString& account);
    // Has the account's flag say `hasKey`, on the main queue.
    void flag(const QString& account, bool hasKey);

    std::shared_ptr<SecretStore> m_store;
    SettingsService& m_settings;
    std::shared_ptr<MainQueue> m_mainQueue;
    const Localizer& m_texts;
    std::shared_ptr<const Clock> m_clock;
    const QString m_logFolder;
    mutable std::mutex m_cacheLock;
    std::map<QString, QString> m_cache;
    std::map<QString, QString> m_readProblems;
    // Last: ends first, so no flag is written once the keychain is gone.
    Lifetime m_lifetime;
};

} // namespace tulvo
