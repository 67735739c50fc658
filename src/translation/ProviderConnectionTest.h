#pragma once

// The engine test of the translation settings: sends a short fixed sentence, in a language other
// than the user's target (for the on-device engine, the source of a pair it has installed, into
// that pair's target, the user's target when a pair has it), through one configured engine and reports a
// success with the translation and the time it took, a missing on-device language pack, or a failure in words
// for the user. It calls the engine directly (no cache, no history) under the service's 180-second limit and
// writes its own run ("settings.test") to the translation log.
//
// Building a cloud engine reads its key from the keyring; a keyring that has not answered within
// TranslationKeychain::kPatienceSeconds (a prompt of its own nobody answers) ends the test with a
// failure that says so.
//
// Threads: made and called on the main thread, where `done` is called too; the engine is built and
// called on the background executor. Nothing is reported once the test object is gone.

#include "core/Lifetime.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationProviderConfiguration.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class LocalizationManager;
class MainQueue;
class TranslationEngineResolving;
class TranslationPreferences;
class TranslationService;

class TranslationConnectionTest {
public:
    // The same limit for every kind of engine, the on-device one included.
    static constexpr double kTimeout = 180;

    struct Sample {
        QString text;
        QString language;
        bool operator==(const Sample&) const = default;
    };

    // The sample sentences by language code: "en", "zh-Hans", "zh-Hant", "ja", "ko", and for the
    // on-device engine's pairs "es", "ca", "gl", "pt", "fr", "it", "de".
    static const std::vector<std::pair<QString, QString>>& samples();
    // The English sentence unless the target is English; else the first of Chinese (Simplified),
    // Japanese and Korean that is not the target's language.
    static Sample sample(const QString& target);
    // For the on-device engine's installed `pairs` (source, target): the sample and the target of the
    // first pair into `target` whose source has a sample, else of the first pair whose source has
    // one; none when no pair has.
    static std::optional<std::pair<Sample, QString>>
    onDeviceSample(const std::vector<std::pair<QString, QString>>& pairs, const QString& target);

    struct Success {
        // The sentence sent.
        QString source;
        QString translation;
        // "<source> → <target>" in the interface language.
        QString pairLabel;
        // The engine's display name.
        QString engine;
        // From just before the request to the answer.
        double seconds = 0;
        bool operator==(const Success&) const = default;
    };
    // The on-device engine lacks the language data for the pair.
    struct PackMissing {
        std::optional<QString> source;
        QString target;
        QString message;
        bool operator==(const PackMissing&) const = default;
    };
    struct Failure {
        QString message;
        bool operator==(const Failure&) const = default;
    };
    using Outcome = std::variant<Success, PackMissing, Failure>;

    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        // Must outlive the test.
        BackgroundExecutor& executor;
        // Measures the time to the answer (the main queue's clock).
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<const TranslationEngineResolving> availability;
        // The target language and the settings of the run's first line; must outlive the test.
        const TranslationPreferences& preferences;
        // Lends its time limit; must outlive the test.
        TranslationService& service;
        // Texts and language names in the interface language.
        std::shared_ptr<const LocalizationManager> localization;
        // Where the run is written (the translation log by default).
        TranslationDiagnostics::RunEnvironment log;
    };

    explicit TranslationConnectionTest(Deps deps);
    TranslationConnectionTest(const TranslationConnectionTest&) = delete;
    TranslationConnectionTest& operator=(const TranslationConnectionTest&) = delete;

    // Tests `provider`, or the engine a new translation would use when none is given. Every
    // problem is an outcome; `done` is called once, later, on the main thread.
    void run(std::optional<TranslationProviderConfiguration> provider, std::function<void(Outcome)> done);

private:
    void test(TranslationProviderConfiguration configuration, std::shared_ptr<TranslationProviding> engine,
              std::function<void(Outcome)> done);
    Failure unavailable() const;

    Deps m_deps;
    // Declared last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
