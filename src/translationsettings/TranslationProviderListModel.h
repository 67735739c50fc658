#pragma once

// The model behind the translation settings page: the ordered engine list (its first engine is the
// default one), the draft of the engine being added or edited, the verdicts of connection tests, and
// the language and history options. It keeps nothing of its own that outlives it: every change goes
// at once to the translation preferences (and the API keys to the keychain), and the model then reads
// its values back from there. It follows the preferences while it lives, so a change made elsewhere
// (a target language chosen on a translation card) reaches an open page.
//
// Committing an edited engine keeps the user's order: the engine is replaced where it stands and a
// new one is appended; the on-device engine never moves to the front on its own.
//
// Threads: main thread. The keychain waits on the secret service, so keys are written and removed on
// a serial queue off the GUI thread, one after the other in the order they were asked for (a removal
// and a new key for the same account must land in that order); the outcome comes back on the main
// queue while the model lives. A failure is announced with keyStoreFailed (the engine is stored all
// the same), and so is a write that has not answered within TranslationKeychain::kPatienceSeconds (the
// keyring waits on a prompt of its own); keyStored follows when such a write succeeds after all. None
// of this holds up a connection test: the key just typed serves it from the keychain's cache.

#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "translation/TranslationTypes.h"
// After the types it uses.
#include "translation/ProviderConnectionTest.h"
#include "translation/TranslationProviderConfiguration.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;
class MainQueue;
class SerialQueue;
class TranslationKeychain;
class TranslationPreferences;

// The editable copy of one engine. Its id and keychain account never change while it is edited.
struct TranslationProviderDraft {
    TranslationProviderConfiguration configuration;
    // The key typed in the editor; empty leaves the stored key as it is.
    QString apiKey;
    // A key was stored for the engine when editing began.
    bool hasStoredKey = false;
    // Begun by add() rather than from an existing engine.
    bool isNew = false;

    // A complete configuration and either a stored key or a typed one that is not blank.
    bool isSavable() const;
    bool operator==(const TranslationProviderDraft&) const = default;
};

class TranslationProviderListModel final : public QObject {
    Q_OBJECT
public:
    // The outcome of one connection test as the list shows it.
    struct Verdict {
        enum class Kind { success, packMissing, failed };
        Kind kind = Kind::failed;
        // The summary of a success, the message of a missing pack or the failure's text.
        QString text;
        // The pair of a missing pack.
        std::optional<QString> source;
        QString target;
        bool operator==(const Verdict&) const = default;
    };

    // Runs the connection test of one engine and calls `done` once, later, on the main thread.
    using ProviderTest = std::function<void(const TranslationProviderConfiguration& provider,
                                            std::function<void(TranslationConnectionTest::Outcome)> done)>;

    // Everything given by reference must outlive the model.
    struct Deps {
        TranslationPreferences& preferences;
        TranslationKeychain& keychain;
        // Where the keys are written and removed, in order. Shared by every model of the process, so
        // that the writes of a page that has gone still land before those of the next one.
        SerialQueue& keyWrites;
        std::shared_ptr<MainQueue> mainQueue;
        const Localizer& texts;
        // The connection test (TranslationConnectionTest::run in the application).
        ProviderTest test;
        // Forgets the translations cached by the translation service, so that none made by a changed
        // or removed engine is reused.
        std::function<void()> clearTranslationCache;
        // Whether the desktop has on-device translation (never on Linux): language packs are offered
        // only then.
        bool onDeviceSupported = false;
    };

    // The separator of the verdict and summary texts: a space, a middle dot, a space.
    static constexpr QStringView kSeparator = u" \u00B7 ";

    explicit TranslationProviderListModel(Deps deps, QObject* parent = nullptr);
    ~TranslationProviderListModel() override;

    const std::vector<TranslationProviderConfiguration>& providers() const { return m_providers; }
    const QString& selectedID() const { return m_selectedID; }
    const std::optional<TranslationProviderDraft>& editing() const { return m_editing; }
    const std::map<QString, Verdict>& verdicts() const { return m_verdicts; }
    const std::optional<QString>& testingID() const { return m_testingID; }
    const QString& targetLanguage() const { return m_targetLanguage; }
    // A language code, or "ask".
    const QString& secondaryLanguage() const { return m_secondaryLanguage; }
    bool historyEnabled() const { return m_historyEnabled; }
    int historyDays() const { return m_historyDays; }

    bool onDeviceSupported() const { return m_deps.onDeviceSupported; }
    // Some engine is not the on-device one.
    bool hasCloudProvider() const;
    // The desktop has on-device translation and the on-device engine is listed.
    bool showsLanguagePacks() const;
    // Whether a key is stored for the engine (never reads the secret service).
    bool hasStoredKey(const TranslationProviderConfiguration& provider) const;

    // Opens the editor on a new engine made from the template; nothing is stored yet.
    void add(TranslationProviderTemplate providerTemplate);
    // Opens the editor on an existing engine, its key field empty.
    void edit(const TranslationProviderConfiguration& provider);
    // Closes the editor (none) or opens it on a draft.
    void setEditing(std::optional<TranslationProviderDraft> draft);
    // Stores the draft's engine (in its place, or appended when new) and its typed key, forgets the
    // engine's verdict and closes the editor.
    void commit(const TranslationProviderDraft& draft);
    // Removes a cloud engine and its key; the on-device engine stays.
    void remove(const TranslationProviderConfiguration& provider);
    // Moves one engine in the stored order; nothing for equal indexes.
    void move(int from, int to);
    // Starts the engine's connection test; a test still running is dropped.
    void test(const TranslationProviderConfiguration& provider);
    // The text of the engine's verdict; none when it has none.
    std::optional<QString> verdictText(const TranslationProviderConfiguration& provider) const;

    // Each stores the value when it differs from the shown one.
    void setTargetLanguage(const QString& code);
    // A language code, or "ask" for none.
    void setSecondaryLanguage(const QString& code);
    void setHistoryEnabled(bool enabled);
    void setHistoryDays(int days);

    // The verdict of a test outcome.
    static Verdict verdict(const TranslationConnectionTest::Outcome& outcome, const Localizer& texts);
    // The one-line summary of an engine's row: its kind (unless its name says it), the model and the
    // endpoint's host, the plan, and what it still lacks.
    static QString summary(const TranslationProviderConfiguration& provider, bool hasKey,
                           bool onDeviceSupported, const Localizer& texts);

Q_SIGNALS:
    // The list, the verdicts, the running test or an option changed.
    void changed();
    // The editor opened, closed or took another draft.
    void editingChanged();
    // Storing or removing a key failed, or has not answered for a long while; `message` is for the
    // user.
    void keyStoreFailed(const QString& message);
    // A key was stored: what keyStoreFailed said is no longer so.
    void keyStored();

private:
    void reload();
    void saveKey(const QString& key, const QString& account);
    void removeKey(const QString& account);

    Deps m_deps;
    std::vector<TranslationProviderConfiguration> m_providers;
    QString m_selectedID;
    std::optional<TranslationProviderDraft> m_editing;
    std::map<QString, Verdict> m_verdicts;
    std::optional<QString> m_testingID;
    // Counts the tests started; an outcome of any but the last is dropped.
    std::uint64_t m_testGeneration = 0;
    QString m_targetLanguage;
    QString m_secondaryLanguage;
    bool m_historyEnabled = true;
    int m_historyDays = 30;
    Subscription m_preferencesSubscription;
    // Last: ends first, so no outcome reaches a model that is going.
    Lifetime m_lifetime;
};

} // namespace tulvo
