#pragma once

// What every translation speaks, whichever engine does it: a batch of requests goes in, results come
// out, and anything that goes wrong is a TranslationError. An engine is a TranslationProviding.
//
// Language codes are the normalised codes of TranslationLanguagePolicy ("en", "zh-Hans"); a source of
// none means that the engine detects the source itself.

#include <QHashFunctions>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

// One text of a batch. The caller chooses the ids, unique within a batch; results are matched back to
// their requests by them.
struct TranslationRequest {
    QString id;
    // As the caller has it, not trimmed.
    QString text;

    bool operator==(const TranslationRequest&) const = default;
};

struct TranslationResult {
    // The id of the request it answers.
    QString id;
    // The text that was translated: the request's text.
    QString sourceText;
    QString targetText;
    // The source language when the engine knows it (given or detected).
    std::optional<QString> sourceLanguage;
    QString targetLanguage;

    bool operator==(const TranslationResult&) const = default;
};

size_t qHash(const TranslationRequest& request, size_t seed = 0) noexcept;
size_t qHash(const TranslationResult& result, size_t seed = 0) noexcept;

// A failure of translation. Equal when of the same kind with equal values.
struct TranslationError {
    enum class Kind {
        // The on-device engine lacks the language data for the pair (`source`, `target`).
        languagePackMissing,
        // The engine cannot translate between `source` and `target`.
        unsupportedPair,
        // The text is already in the target language and no second language is set: the user has to
        // pick a target. `text` is the detected language.
        targetUndecided,
        // The transport failed; `text` describes how.
        network,
        // The engine or the service reported a failure in words fit for the user, `text`.
        provider,
        // No engine can be used.
        unavailable,
        languageUndetermined,
        // Every request of the batch is blank.
        nothingToTranslate,
        // The engine needs an API key and none is stored.
        missingCredentials,
        cancelled,
        // A failure from outside translation's own vocabulary (a file that could not be read, an
        // answer that could not be decoded): `text` is its own description.
        other,
    };

    Kind kind = Kind::unavailable;
    // With languagePackMissing and unsupportedPair: none when the source was to be detected.
    std::optional<QString> source;
    QString target;
    QString text;

    // `package`: the system package that provides the pair's data, when there is one (it goes into
    // `text`).
    static TranslationError languagePackMissing(std::optional<QString> source, QString target,
                                                QString package = {});
    static TranslationError unsupportedPair(std::optional<QString> source, QString target);
    static TranslationError targetUndecided(QString detected);
    static TranslationError network(QString description);
    static TranslationError provider(QString message);
    static TranslationError unavailable() { return {Kind::unavailable, {}, {}, {}}; }
    static TranslationError languageUndetermined() { return {Kind::languageUndetermined, {}, {}, {}}; }
    static TranslationError nothingToTranslate() { return {Kind::nothingToTranslate, {}, {}, {}}; }
    static TranslationError missingCredentials() { return {Kind::missingCredentials, {}, {}, {}}; }
    static TranslationError cancelled() { return {Kind::cancelled, {}, {}, {}}; }
    static TranslationError other(QString description);

    // How the failure reads in the translation log: its kind with its words or languages, as
    // "unsupportedPair(en→de)" or "network(timed out)".
    QString logDescription() const;

    // With languagePackMissing: the system package that provides the pair, empty when none is known;
    // empty with every other kind.
    QString package() const { return kind == Kind::languagePackMissing ? text : QString(); }

    // A failure that may pass when tried again: network (whatever its text) and cancelled.
    bool isTransient() const { return kind == Kind::network || kind == Kind::cancelled; }

    bool operator==(const TranslationError&) const = default;
};

using TranslationAnswer = std::expected<std::vector<TranslationResult>, TranslationError>;

// Called, from any thread, with the whole target text produced so far (not the increment).
using PartialTranslationHandler = std::function<void(const QString&)>;

// A translation engine. Its calls block until the engine answers and are made off the GUI thread;
// `stop` cancels one (the answer is then `cancelled`). An engine may return its results in any order
// and leave a request unanswered; a result's sourceText is the text it was asked to translate.
class TranslationProviding {
public:
    virtual ~TranslationProviding() = default;

    // The engine's identity, for diagnostics.
    virtual QString id() const = 0;
    // The name shown with this engine's results.
    virtual QString displayName() const = 0;

    virtual TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                        const std::optional<QString>& source, const QString& target,
                                        std::stop_token stop) = 0;
    // The same, telling `onPartial` the text so far while it works, where the engine can stream. The
    // default never calls it.
    virtual TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                        const std::optional<QString>& source, const QString& target,
                                        const PartialTranslationHandler& onPartial, std::stop_token stop);

protected:
    TranslationProviding() = default;
    TranslationProviding(const TranslationProviding&) = default;
    TranslationProviding& operator=(const TranslationProviding&) = default;
};

} // namespace tulvo
