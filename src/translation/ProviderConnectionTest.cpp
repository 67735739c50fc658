#include "translation/ProviderConnectionTest.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/MainQueue.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationService.h"

namespace tulvo {

namespace connection_test_detail {

constexpr auto kUnchangedKey = "translate.test.unchanged";
constexpr auto kKeyReadFailedKey = "translate.apiKey.readFailed";

} // namespace connection_test_detail

using namespace connection_test_detail;

const std::vector<std::pair<QString, QString>>& TranslationConnectionTest::samples()
{
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("en"), QStringLiteral("Good morning. This is a translation test.")},
        {QStringLiteral("zh-Hans"), QStringLiteral("早上好，这是一次翻译测试。")},
        {QStringLiteral("zh-Hant"), QStringLiteral("早安，這是一次翻譯測試。")},
        {QStringLiteral("ja"), QStringLiteral("おはようございます。これは翻訳のテストです。")},
        {QStringLiteral("ko"), QStringLiteral("좋은 아침입니다. 이것은 번역 테스트입니다.")},
        {QStringLiteral("es"), QStringLiteral("Buenos días. Esta es una prueba de traducción.")},
        {QStringLiteral("ca"), QStringLiteral("Bon dia. Això és una prova de traducció.")},
        {QStringLiteral("gl"), QStringLiteral("Bos días. Esta é unha proba de tradución.")},
        {QStringLiteral("pt"), QStringLiteral("Bom dia. Este é um teste de tradução.")},
        {QStringLiteral("fr"), QStringLiteral("Bonjour. Ceci est un test de traduction.")},
        {QStringLiteral("it"), QStringLiteral("Buongiorno. Questa è una prova di traduzione.")},
        {QStringLiteral("de"), QStringLiteral("Guten Morgen. Dies ist ein Übersetzungstest.")},
    };
    return table;
}

TranslationConnectionTest::Sample TranslationConnectionTest::sample(const QString& target)
{
    const auto textOf = [](const QString& code) -> std::optional<QString> {
        for (const auto& [language, text] : samples()) {
            if (language == code) return text;
        }
        return std::nullopt;
    };
    const QString english = QStringLiteral("en");
    if (!TranslationLanguagePolicy::isSameLanguage(target, english)) return {*textOf(english), english};
    for (const QString& candidate : {QStringLiteral("zh-Hans"), QStringLiteral("ja"), QStringLiteral("ko")}) {
        if (TranslationLanguagePolicy::isSameLanguage(candidate, target)) continue;
        if (const auto text = textOf(candidate)) return {*text, candidate};
    }
    return {*textOf(QStringLiteral("zh-Hans")), QStringLiteral("zh-Hans")};
}

std::optional<std::pair<TranslationConnectionTest::Sample, QString>>
TranslationConnectionTest::onDeviceSample(const std::vector<std::pair<QString, QString>>& pairs,
                                          const QString& target)
{
    const auto textOf = [](const QString& code) -> std::optional<QString> {
        for (const auto& [language, text] : samples()) {
            if (TranslationLanguagePolicy::isSameLanguage(language, code)) return text;
        }
        return std::nullopt;
    };
    for (const bool intoTarget : {true, false}) {
        for (const auto& [source, pairTarget] : pairs) {
            if (intoTarget && !TranslationLanguagePolicy::isSameLanguage(pairTarget, target)) continue;
            if (const std::optional<QString> text = textOf(source))
                return std::pair{Sample{*text, source}, pairTarget};
        }
    }
    return std::nullopt;
}

TranslationConnectionTest::TranslationConnectionTest(Deps deps) : m_deps(std::move(deps)) {}

TranslationConnectionTest::Failure TranslationConnectionTest::unavailable() const
{
    return {m_deps.localization->string(m_deps.availability->unavailableReasonKey())};
}

void TranslationConnectionTest::run(std::optional<TranslationProviderConfiguration> provider,
                                    std::function<void(Outcome)> done)
{
    std::optional<TranslationProviderConfiguration> configuration =
        provider ? std::move(provider) : m_deps.availability->providerForNewTranslation();
    if (!configuration) {
        m_deps.mainQueue->async(m_lifetime, [this, done = std::move(done)] { done(unavailable()); });
        return;
    }
    // Building a cloud engine reads its key, which may wait on the secret service, and the keyring may
    // wait on a prompt that nobody answers: past the keychain's patience the test ends saying so (the
    // read is left to finish on its own). Both ends are claimed on the main thread: the first wins.
    struct Race {
        bool claimed = false;
        Cancellable patience;
        std::function<void(Outcome)> done;
    };
    const auto race = std::make_shared<Race>();
    race->done = std::move(done);
    race->patience = m_deps.mainQueue->after(TranslationKeychain::kPatienceSeconds, m_lifetime, [this, race] {
        if (std::exchange(race->claimed, true)) return;
        race->done(Failure{TranslationKeychain::silentMessage(*m_deps.localization)});
    });
    auto reply = m_lifetime.bind([this, race](TranslationProviderConfiguration tested,
                                              std::shared_ptr<TranslationProviding> engine,
                                              std::optional<QString> keyProblem) mutable {
        if (std::exchange(race->claimed, true)) return;
        race->patience.cancel();
        std::function<void(Outcome)> done = std::move(race->done);
        // A keyring that failed to give the key says so, rather than asking for one.
        if (!engine && keyProblem)
            return done(
                Failure{m_deps.localization->text(QString::fromLatin1(kKeyReadFailedKey), *keyProblem)});
        if (!engine) return done(unavailable());
        test(std::move(tested), std::move(engine), std::move(done));
    });
    m_deps.executor.post([availability = m_deps.availability, mainQueue = m_deps.mainQueue,
                          configuration = *configuration, reply = std::move(reply)]() mutable {
        std::shared_ptr<TranslationProviding> engine = availability->engine(configuration, true);
        std::optional<QString> keyProblem = engine ? std::nullopt : availability->keyProblem(configuration);
        mainQueue->async([reply = std::move(reply), configuration = std::move(configuration),
                          engine = std::move(engine), keyProblem = std::move(keyProblem)]() mutable {
            reply(std::move(configuration), std::move(engine), std::move(keyProblem));
        });
    });
}

void TranslationConnectionTest::test(TranslationProviderConfiguration configuration,
                                     std::shared_ptr<TranslationProviding> engine,
                                     std::function<void(Outcome)> done)
{
    QString target = m_deps.preferences.targetLanguage();
    Sample sent = sample(target);
    // The on-device engine is tried on a pair it has: only an engine without any fails.
    if (configuration.isOnDevice()) {
        if (auto chosen = onDeviceSample(m_deps.preferences.onDevicePairs(), target)) {
            sent = std::move(chosen->first);
            target = std::move(chosen->second);
        }
    }
    const TranslationProviderConfiguration selected = m_deps.preferences.selectedProvider();
    const std::shared_ptr<TranslationDiagnostics::Run> run = TranslationDiagnostics::begin(
        QStringLiteral("settings.test"),
        {selected.id, rawName(selected.kind), target, m_deps.preferences.secondaryLanguage()}, m_deps.log);
    run->stage(
        QStringLiteral("test.start"),
        QStringLiteral("%1→%2 via %3 [%4]").arg(sent.language, target, configuration.id, engine->id()));

    const double started = m_deps.clock->uptime();
    m_deps.service.withTimeout(
        kTimeout,
        [engine, run, sent, target](std::stop_token stop) {
            // The engine's own stages land in the test's run.
            const TranslationDiagnostics::Binding binding(run);
            return engine->translate({{QStringLiteral("test"), sent.text}}, sent.language, target,
                                     std::move(stop));
        },
        m_lifetime.bind(
            [this, engine, run, sent, target, started, done = std::move(done)](TranslationAnswer answer) {
                const LocalizationManager& localization = *m_deps.localization;
                if (!answer) {
                    const TranslationError& error = answer.error();
                    run->end(QStringLiteral("failed: ") + error.logDescription());
                    const QString message = TranslationErrorPresenter::message(
                        error, localization, m_deps.availability->unavailableReasonKey());
                    if (error.kind == TranslationError::Kind::languagePackMissing)
                        return done(PackMissing{error.source.value_or(sent.language), error.target, message});
                    return done(Failure{message});
                }
                const double seconds = m_deps.clock->uptime() - started;
                const QString translation = answer->empty() ? QString() : answer->front().targetText;
                if (translation.isEmpty() || translation == sent.text) {
                    run->end(QStringLiteral("engine answered with the input unchanged"));
                    return done(Failure{localization.string(QString::fromLatin1(kUnchangedKey))});
                }
                run->end(QStringLiteral("ok in %1s").arg(seconds, 0, 'f', 1));
                const QString source = answer->front().sourceLanguage.value_or(sent.language);
                done(Success{sent.text, translation, LanguageDisplayName::pair(source, target, localization),
                             engine->displayName(), seconds});
            }));
}

} // namespace tulvo
