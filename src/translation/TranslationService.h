#pragma once

// The one door every translation passes through. Given a batch of requests it picks the engine,
// detects the source language, settles the language pair, answers what it can from its cache, sends
// the rest to the engine under a time-out, puts the results back in request order, records the
// translation in the history and hands back one Outcome.
//
// Threads: made, called and answered on the main thread. Reading the engine's key, detecting the
// language and the engine call run on the background executor; the completion and every partial text
// arrive through the main queue. The diagnostic run current on the calling thread when translate()
// is called receives the service's stage lines, also from the worker.
//
// Lifetime: nothing the service posts runs once it is gone, and an engine call still under way is
// asked to stop. A caller that may go first binds its completion (and partial handler) to its own
// Lifetime (`m_lifetime.bind(...)`).
//
// Time-outs (15 s on-device, 180 s for cloud engines) are measured on the main queue's clock, each
// engine under its own: a pair the on-device engine lacks goes on to the engine that answers in its
// place (the availability rules' fall-through) with that engine's time-out, and the outcome names
// the engine that answered.

#include "core/Lifetime.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationTypes.h"

#include <QHash>
#include <QString>

#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class LanguageRecognizing;
class Localizer;
class MainQueue;
class TranslationEngineResolving;
class TranslationHistoryStore;
class TranslationPreferences;

// Translations already obtained in this process, least recently used evicted first. A look-up hit
// counts as use. Never written to disk. Main thread (the service's).
class TranslationCache {
public:
    static constexpr int kCapacity = 256;

    struct Key {
        // The engine configuration's id.
        QString engine;
        // The pair's source; none when the engine was to detect it.
        std::optional<QString> source;
        QString target;
        // The exact text, not trimmed.
        QString text;

        bool operator==(const Key&) const = default;
    };
    struct Entry {
        QString targetText;
        // The engine's source language.
        std::optional<QString> sourceLanguage;
        // The configuration id and the shown name of the engine that answered (another than the key's
        // when the on-device engine handed the pair on); an empty id: the key's engine.
        QString answeredBy;
        QString answeredByName;

        bool operator==(const Entry&) const = default;
    };

    explicit TranslationCache(int capacity = kCapacity);

    std::optional<Entry> lookup(const Key& key);
    void store(const Key& key, Entry entry);
    void clear();
    int count() const { return static_cast<int>(m_entries.size()); }

private:
    int m_capacity;
    // Least recently used first.
    std::list<Key> m_order;
    QHash<Key, std::pair<Entry, std::list<Key>::iterator>> m_entries;
};

size_t qHash(const TranslationCache::Key& key, size_t seed = 0) noexcept;

struct TranslationOptions {
    // The engine to use; none: the one the availability rules pick for new translations.
    std::optional<TranslationProviderConfiguration> configuration;
    // The text to detect the language of; none: the texts themselves.
    std::optional<QString> detectionSample;
    // The target language; none: the session's override, else the configured target.
    std::optional<QString> target;
    // The user asked for this translation directly.
    bool userInitiated = false;
    // The translation may go into the history (when the history is on).
    bool records = false;
    // Told, on the main thread, the whole translation so far while a single text streams in; never
    // after the completion.
    PartialTranslationHandler onPartial;
};

class TranslationService {
public:
    // Every engine kind but the on-device one.
    static constexpr double engineTimeout = 180;
    static constexpr double onDeviceTimeout = 15;

    struct Outcome {
        // One per answered request, in the order of the requests.
        std::vector<TranslationResult> results;
        // The pair shown to the user (its source may be the language the engine detected).
        TranslationLanguagePair pair;
        // The name, as shown to the user, of the engine that answered.
        QString engineName;
        // The id of the engine configuration the call was made with.
        QString providerID;
        // The id of the engine configuration that answered: providerID's, or the one the on-device
        // engine handed a pair it lacks to.
        QString answeredBy;

        bool operator==(const Outcome&) const = default;
    };

    // Called exactly once, on the main thread.
    using Completion = std::function<void(std::expected<Outcome, TranslationError>)>;

    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        // Must outlive the service.
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        // Asked off the main thread for the engine.
        std::shared_ptr<const TranslationEngineResolving> availability;
        // Used off the main thread.
        std::shared_ptr<LanguageRecognizing> recognizer;
        // The configured languages and the history switch; must outlive the service.
        const TranslationPreferences& preferences;
        // Must outlive the service.
        TranslationHistoryStore& history;
        // Texts of the time-out and of the unavailable reason; callable from any thread.
        std::shared_ptr<const Localizer> localizer;
    };

    explicit TranslationService(Deps deps);
    ~TranslationService();
    TranslationService(const TranslationService&) = delete;
    TranslationService& operator=(const TranslationService&) = delete;

    // Translates `requests` (see the top). Fails with unavailable when no engine can be used,
    // nothingToTranslate when every text is blank, targetUndecided when no target is given or picked
    // by hand and the text already is in the configured target with no second language, the
    // engine's own error, or provider with the time-out text. A text already in an explicit target
    // comes back unchanged without asking the engine. Blank texts get no result.
    void translate(std::vector<TranslationRequest> requests, TranslationOptions options, Completion done);
    // One text, as a batch of one request with the id "0"; the options' detection sample is not
    // used.
    void translateText(const QString& text, TranslationOptions options, Completion done);

    // A target the user picked by hand for this session: while set, it replaces the configured
    // target of every translation without an explicit one. Never stored.
    const std::optional<QString>& sessionTargetOverride() const { return m_sessionTargetOverride; }
    void setSessionTargetOverride(std::optional<QString> target);

    // Forgets every cached translation (after a change of the engine configurations).
    void clearCache();

    // Runs `work` on the background executor and hands its answer to `done` on the main thread, or,
    // when `seconds` pass on the main queue's clock first, the provider error with the time-out text;
    // `work` is then asked to stop through its token and its late answer is dropped. Negative seconds
    // count as zero. `done` is called once, unless the service is gone by then.
    void withTimeout(double seconds, std::function<TranslationAnswer(std::stop_token)> work,
                     std::function<void(TranslationAnswer)> done);

private:
    struct Call;
    // On the main thread once the worker has made the engine and detected the language.
    void resolved(std::shared_ptr<Call> call);
    // Sends the misses to the call's engine under `seconds`.
    void callEngine(std::shared_ptr<Call> call, double seconds);
    void engineAnswered(std::shared_ptr<Call> call, TranslationAnswer answer);
    // The on-device engine lacks the pair: the fall-through engine is made on the worker and asked.
    void fallThrough(std::shared_ptr<Call> call, TranslationError lacking);
    void finish(std::shared_ptr<Call> call);
    // The text already is in the explicit target: it comes back unchanged.
    void echo(std::shared_ptr<Call> call, const std::vector<TranslationRequest>& working);
    void unavailable(std::shared_ptr<Call> call);
    // Hands the result to the caller on a later turn of the main queue.
    void deliver(std::shared_ptr<Call> call, std::expected<Outcome, TranslationError> result);
    void record(const std::vector<TranslationResult>& results, const QString& target,
                const std::optional<QString>& source, const QString& engine);

    Deps m_deps;
    std::optional<QString> m_sessionTargetOverride;
    TranslationCache m_cache;
    // Asks engine calls still under way to stop when the service goes.
    std::stop_source m_shutdown;
    // Declared last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
