#include "translation/TranslationService.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/MainQueue.h"
#include "core/TextRules.h"
#include "localization/Localizer.h"
#include "translation/LanguageDetection.h"
#include "translation/OnDeviceTranslationProvider.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationHistoryEntry.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationPreferences.h"
#include "translation/WordLookup.h"

#include <QUuid>

#include <algorithm>

namespace tulvo {

namespace service_detail {

constexpr auto kTimeoutKey = "translate.error.timeout";

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QString milliseconds(double seconds)
{
    return QString::number(seconds * 1000.0, 'f', 0);
}

} // namespace service_detail

// --- The cache

TranslationCache::TranslationCache(int capacity) : m_capacity(capacity) {}

std::optional<TranslationCache::Entry> TranslationCache::lookup(const Key& key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) return std::nullopt;
    // A hit counts as use.
    m_order.splice(m_order.end(), m_order, found->second);
    return found->first;
}

void TranslationCache::store(const Key& key, Entry entry)
{
    const auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        found->first = std::move(entry);
        m_order.splice(m_order.end(), m_order, found->second);
        return;
    }
    m_order.push_back(key);
    m_entries.insert(key, {std::move(entry), std::prev(m_order.end())});
    while (static_cast<int>(m_entries.size()) > m_capacity && !m_order.empty()) {
        m_entries.remove(m_order.front());
        m_order.pop_front();
    }
}

void TranslationCache::clear()
{
    m_entries.clear();
    m_order.clear();
}

size_t qHash(const TranslationCache::Key& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.engine, key.source.has_value(), key.source.value_or(QString()), key.target,
                      key.text);
}

// --- One translation

struct TranslationService::Call {
    std::vector<TranslationRequest> requests;
    TranslationOptions options;
    Completion done;
    std::shared_ptr<TranslationDiagnostics::Run> run;
    // Uptime when the call began.
    double started = 0;

    TranslationProviderConfiguration configuration;
    // The engine that answers a pair the on-device engine lacks (chosen on the main thread).
    std::optional<TranslationProviderConfiguration> fallThrough;
    // Whether the misses went on to the fall-through engine.
    bool fellThrough = false;
    // The engine that answered, when another than `configuration`: from the cache or the
    // fall-through.
    QString answeredBy;
    QString answeredByName;
    // Found on the worker.
    std::shared_ptr<TranslationProviding> engine;
    double resolveSeconds = 0;
    QString sample;
    std::optional<QString> detected;
    double detectionSeconds = 0;
    // Measured on the worker too: the requests that are not blank and the characters of each, and
    // of the detection sample (a long text takes a while to count).
    std::vector<TranslationRequest> working;
    std::vector<qsizetype> workingCharacters;
    qsizetype sampleCharacters = 0;

    TranslationLanguagePair pair;
    // The answers by request id: from the cache, then from the engine.
    QHash<QString, TranslationResult> answers;
    std::vector<TranslationRequest> misses;
    double engineStarted = 0;
    // The completion has been handed on; partial texts are no longer told. Main thread.
    bool finished = false;

    // Writes a stage line into the run the call was made under.
    void stage(const QString& name, const QString& detail) const
    {
        const TranslationDiagnostics::Binding binding(run);
        TranslationDiagnostics::stage(name, detail);
    }
};

TranslationService::TranslationService(Deps deps) : m_deps(std::move(deps)) {}

TranslationService::~TranslationService()
{
    m_shutdown.request_stop();
}

void TranslationService::setSessionTargetOverride(std::optional<QString> target)
{
    m_sessionTargetOverride = std::move(target);
}

void TranslationService::clearCache()
{
    m_cache.clear();
}

void TranslationService::translateText(const QString& text, TranslationOptions options, Completion done)
{
    options.detectionSample = std::nullopt;
    translate({TranslationRequest{u"0"_qs, text}}, std::move(options), std::move(done));
}

void TranslationService::translate(std::vector<TranslationRequest> requests, TranslationOptions options,
                                   Completion done)
{
    auto call = std::make_shared<Call>();
    call->requests = std::move(requests);
    call->options = std::move(options);
    call->done = std::move(done);
    call->run = TranslationDiagnostics::current();
    call->stage(u"service.enter"_qs, QString::number(call->requests.size()) +
                                         u" request(s) userInitiated="_qs +
                                         (call->options.userInitiated ? u"true"_qs : u"false"_qs));
    call->started = m_deps.clock->uptime();

    std::optional<TranslationProviderConfiguration> configuration =
        call->options.configuration ? call->options.configuration
                                    : m_deps.availability->providerForNewTranslation();
    if (!configuration) {
        unavailable(call);
        return;
    }
    call->configuration = std::move(*configuration);
    call->fallThrough = m_deps.availability->fallThrough(call->configuration);

    // The engine may need its key from the secret service, which can keep a caller waiting (a
    // locked keyring): it is made on the worker, and the language is detected there too.
    auto resume =
        m_lifetime.bind([this](const std::shared_ptr<Call>& resolvedCall) { resolved(resolvedCall); });
    m_deps.executor.post([call, resume, mainQueue = m_deps.mainQueue, availability = m_deps.availability,
                          recognizer = m_deps.recognizer, clock = m_deps.clock]() mutable {
        const TranslationDiagnostics::Binding binding(call->run);
        call->engine = availability->engine(call->configuration, call->options.userInitiated);
        call->resolveSeconds = clock->uptime() - call->started;
        QStringList texts;
        for (const TranslationRequest& request : call->requests) {
            if (service_detail::isBlank(request.text)) continue;
            call->working.push_back(request);
            call->workingCharacters.push_back(text::graphemeCount(request.text));
            texts.append(request.text);
        }
        if (call->engine && !texts.isEmpty()) {
            call->sample = call->options.detectionSample.value_or(texts.join(u'\n'));
            call->sampleCharacters = text::graphemeCount(call->sample);
            const double detectionStarted = clock->uptime();
            call->detected = LanguageDetector::detect(call->sample, *recognizer);
            if (!call->detected) call->detected = ScriptLanguage::guess(call->sample);
            call->detectionSeconds = clock->uptime() - detectionStarted;
        }
        mainQueue->async([resume, call]() mutable { resume(call); });
    });
}

void TranslationService::resolved(std::shared_ptr<Call> call)
{
    using service_detail::milliseconds;
    if (!call->engine) {
        unavailable(call);
        return;
    }
    call->stage(u"provider.resolve"_qs, call->configuration.id + u" ["_qs + call->engine->id() + u"] ("_qs +
                                            milliseconds(call->resolveSeconds) +
                                            u"ms — includes any Keychain read)"_qs);

    const std::vector<TranslationRequest>& working = call->working;
    if (working.empty()) {
        deliver(call, std::unexpected(TranslationError::nothingToTranslate()));
        return;
    }

    const std::optional<QString>& detected = call->detected;
    const bool detectedIsKnown = detected && !detected->isEmpty();
    if (call->options.target) {
        call->pair = TranslationLanguagePolicy::resolveExplicit(detected, *call->options.target);
        if (detectedIsKnown && TranslationLanguagePolicy::isSameLanguage(*detected, call->pair.target)) {
            echo(call, working);
            return;
        }
    } else if (m_sessionTargetOverride) {
        call->pair = TranslationLanguagePolicy::resolveExplicit(detected, *m_sessionTargetOverride);
    } else {
        call->pair = TranslationLanguagePolicy::resolve(detected, m_deps.preferences.targetLanguage(),
                                                        m_deps.preferences.secondaryLanguage());
        if (detectedIsKnown && TranslationLanguagePolicy::isSameLanguage(*detected, call->pair.target)) {
            call->stage(u"identity"_qs, *detected + u" is already the target and no secondary — asking"_qs);
            deliver(call, std::unexpected(TranslationError::targetUndecided(*detected)));
            return;
        }
    }
    call->stage(u"detect"_qs,
                detected.value_or(u"unknown"_qs) + u" → pair "_qs + call->pair.source.value_or(u"auto"_qs) +
                    u"→"_qs + call->pair.target + u" ("_qs + milliseconds(call->detectionSeconds) +
                    u"ms, sample "_qs + QString::number(call->sampleCharacters) + u" chars"_qs +
                    (m_sessionTargetOverride ? u", target picked by hand"_qs : QString()) + u')');

    qsizetype characters = 0;
    for (std::size_t index = 0; index < working.size(); ++index) {
        const TranslationRequest& request = working[index];
        const TranslationCache::Key key{call->configuration.id, call->pair.source, call->pair.target,
                                        request.text};
        if (const std::optional<TranslationCache::Entry> hit = m_cache.lookup(key)) {
            call->answers.insert(request.id, TranslationResult{request.id, request.text, hit->targetText,
                                                               hit->sourceLanguage, call->pair.target});
            if (!hit->answeredBy.isEmpty() && call->answeredBy.isEmpty()) {
                call->answeredBy = hit->answeredBy;
                call->answeredByName = hit->answeredByName;
            }
        } else {
            call->misses.push_back(request);
            characters += call->workingCharacters[index];
        }
    }
    call->stage(u"cache"_qs, QString::number(call->answers.size()) + u" hit(s), "_qs +
                                 QString::number(call->misses.size()) + u" miss(es)"_qs);
    if (call->misses.empty()) {
        finish(call);
        return;
    }

    call->stage(u"engine.call"_qs, call->configuration.id + u' ' + QString::number(call->misses.size()) +
                                       u" segment(s), "_qs + QString::number(characters) + u" char(s)"_qs);
    callEngine(call, call->configuration.isOnDevice() ? onDeviceTimeout : engineTimeout);
}

void TranslationService::callEngine(std::shared_ptr<Call> call, double seconds)
{
    call->engineStarted = m_deps.clock->uptime();
    // Partial texts go through the main queue and stop once the call has its answer.
    PartialTranslationHandler onPartial;
    if (call->misses.size() == 1 && call->options.onPartial) {
        auto tell = m_lifetime.bind([call](const QString& text) {
            if (!call->finished) call->options.onPartial(text);
        });
        onPartial = [mainQueue = m_deps.mainQueue, tell](const QString& text) {
            mainQueue->async([tell, text]() mutable { tell(text); });
        };
    }
    withTimeout(
        seconds,
        [engine = call->engine, misses = call->misses, source = call->pair.source, target = call->pair.target,
         onPartial = std::move(onPartial), run = call->run](std::stop_token stop) {
            const TranslationDiagnostics::Binding binding(run);
            return engine->translate(misses, source, target, onPartial, std::move(stop));
        },
        [this, call](TranslationAnswer answer) { engineAnswered(call, std::move(answer)); });
}

void TranslationService::engineAnswered(std::shared_ptr<Call> call, TranslationAnswer answer)
{
    using service_detail::milliseconds;
    const double elapsed = m_deps.clock->uptime() - call->engineStarted;
    const QString engineID = call->fellThrough ? call->fallThrough->id : call->configuration.id;
    const QString direction =
        engineID + u' ' + call->pair.source.value_or(u"auto"_qs) + u"→"_qs + call->pair.target;
    if (!answer) {
        call->stage(u"engine.failed"_qs, direction + u" after "_qs + milliseconds(elapsed) + u"ms: "_qs +
                                             answer.error().logDescription());
        if (call->fallThrough && !call->fellThrough &&
            OnDeviceTranslationProvider::lacksPair(answer.error())) {
            fallThrough(call, std::move(answer.error()));
            return;
        }
        deliver(call, std::unexpected(answer.error()));
        return;
    }
    call->stage(u"engine.done"_qs, direction + u' ' + QString::number(call->misses.size()) +
                                       u" segment(s) in "_qs + milliseconds(elapsed) + u"ms"_qs);
    if (call->fellThrough) {
        call->answeredBy = call->fallThrough->id;
        call->answeredByName = call->engine->displayName();
    }
    for (TranslationResult& result : *answer) {
        m_cache.store({call->configuration.id, call->pair.source, call->pair.target, result.sourceText},
                      {result.targetText, result.sourceLanguage,
                       call->fellThrough ? call->answeredBy : QString(),
                       call->fellThrough ? call->answeredByName : QString()});
        const QString id = result.id;
        call->answers.insert(id, std::move(result));
    }
    finish(call);
}

void TranslationService::fallThrough(std::shared_ptr<Call> call, TranslationError lacking)
{
    call->fellThrough = true;
    call->stage(u"apple.fallThrough"_qs, call->fallThrough->id);
    // The next engine may need its key from the secret service: it is made on the worker.
    auto resume =
        m_lifetime.bind([this](const std::shared_ptr<Call>& madeCall,
                               std::shared_ptr<TranslationProviding> next, const TranslationError& lacked) {
            if (!next) {
                deliver(madeCall, std::unexpected(lacked));
                return;
            }
            madeCall->engine = std::move(next);
            callEngine(madeCall, madeCall->fallThrough->isOnDevice() ? onDeviceTimeout : engineTimeout);
        });
    m_deps.executor.post([call, resume, lacking = std::move(lacking), mainQueue = m_deps.mainQueue,
                          availability = m_deps.availability]() mutable {
        const TranslationDiagnostics::Binding binding(call->run);
        std::shared_ptr<TranslationProviding> next =
            availability->engine(*call->fallThrough, call->options.userInitiated);
        mainQueue->async([resume, call, next = std::move(next), lacking = std::move(lacking)]() mutable {
            resume(call, std::move(next), lacking);
        });
    });
}

void TranslationService::finish(std::shared_ptr<Call> call)
{
    Outcome outcome;
    for (const TranslationRequest& request : call->requests) {
        const auto answer = call->answers.constFind(request.id);
        if (answer != call->answers.constEnd()) outcome.results.push_back(*answer);
    }
    const std::optional<QString> source = !outcome.results.empty() && outcome.results.front().sourceLanguage
                                              ? outcome.results.front().sourceLanguage
                                              : call->pair.source;
    outcome.pair = TranslationLanguagePair{source, call->pair.target};
    outcome.engineName = call->answeredBy.isEmpty() ? call->engine->displayName() : call->answeredByName;
    outcome.providerID = call->configuration.id;
    outcome.answeredBy = call->answeredBy.isEmpty() ? call->configuration.id : call->answeredBy;
    if (call->options.records && m_deps.preferences.historyEnabled())
        record(outcome.results, call->pair.target, source, outcome.engineName);
    deliver(call, std::move(outcome));
}

void TranslationService::echo(std::shared_ptr<Call> call, const std::vector<TranslationRequest>& working)
{
    const QString& detected = *call->detected;
    call->stage(u"identity"_qs, detected + u" is already "_qs + call->pair.target + u" — echoing"_qs);
    Outcome outcome;
    for (const TranslationRequest& request : working)
        outcome.results.push_back({request.id, request.text, request.text, detected, call->pair.target});
    outcome.pair = TranslationLanguagePair{detected, call->pair.target};
    outcome.engineName =
        call->configuration.displayName([this](const QString& key) { return m_deps.localizer->string(key); });
    outcome.providerID = call->configuration.id;
    outcome.answeredBy = call->configuration.id;
    deliver(call, std::move(outcome));
}

void TranslationService::unavailable(std::shared_ptr<Call> call)
{
    call->stage(u"service.unavailable"_qs,
                m_deps.localizer->string(m_deps.availability->unavailableReasonKey()));
    deliver(call, std::unexpected(TranslationError::unavailable()));
}

void TranslationService::deliver(std::shared_ptr<Call> call, std::expected<Outcome, TranslationError> result)
{
    call->finished = true;
    // Always on a later turn of the main queue, never inside translate() itself.
    m_deps.mainQueue->async(m_lifetime, [call, result = std::move(result)]() mutable {
        if (call->done) call->done(std::move(result));
    });
}

void TranslationService::record(const std::vector<TranslationResult>& results, const QString& target,
                                const std::optional<QString>& source, const QString& engine)
{
    if (results.empty()) return;
    QStringList sources;
    QStringList translations;
    for (const TranslationResult& result : results) {
        sources.append(result.sourceText);
        translations.append(result.targetText);
    }
    const QString joinedSource = sources.join(u'\n');
    TranslationHistoryEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    entry.source = joinedSource;
    entry.translation = translations.join(u'\n');
    entry.sourceLanguage = source;
    entry.targetLanguage = target;
    entry.engine = engine;
    entry.createdAt = m_deps.clock->now();
    entry.isWord = results.size() == 1 && WordLookup::word(joinedSource).has_value();
    m_deps.history.append(std::move(entry));
}

// --- The time-out

void TranslationService::withTimeout(double seconds, std::function<TranslationAnswer(std::stop_token)> work,
                                     std::function<void(TranslationAnswer)> done)
{
    // Both claims are made on the main thread, so the first one wins without a lock.
    struct Race {
        bool claimed = false;
        std::stop_source stop;
        Cancellable timer;
    };
    auto race = std::make_shared<Race>();
    auto answer =
        m_lifetime.bind([done = std::move(done)](TranslationAnswer value) { done(std::move(value)); });

    race->timer = m_deps.mainQueue->after(
        std::max(0.0, seconds), m_lifetime, [race, answer, localizer = m_deps.localizer]() mutable {
            if (std::exchange(race->claimed, true)) return;
            race->stop.request_stop();
            answer(
                std::unexpected(TranslationError::provider(localizer->string(service_detail::kTimeoutKey))));
        });
    m_deps.executor.post([race, answer, work = std::move(work), shutdown = m_shutdown.get_token(),
                          mainQueue = m_deps.mainQueue]() mutable {
        const std::stop_callback forward(shutdown, [race] { race->stop.request_stop(); });
        TranslationAnswer value = work(race->stop.get_token());
        mainQueue->async([race, answer, value = std::move(value)]() mutable {
            // A late answer, after the time-out, is dropped.
            if (std::exchange(race->claimed, true)) return;
            race->timer.cancel();
            answer(std::move(value));
        });
    });
}

} // namespace tulvo
