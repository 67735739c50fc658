#pragma once

// The on-device translation engine: translation by the desktop's own translation service, without a
// network and without a key, for pairs whose language packs are installed.
//
// OnDeviceTranslation is the seam of that service. On Linux it is Apertium (ApertiumTranslation), a
// language pack being the Debian package of a pair; where the desktop has none, the application
// passes UnavailableOnDeviceTranslation, whose isSupported() is false, so the availability rules never
// build the engine and no language pack is offered. The provider's own logic (blank requests, the pack
// check of a given pair, putting the answers back in request order, the errors) stands over any
// service, and the tests drive it with a fake one.

#include "translation/TranslationTypes.h"

#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

class Clock;
class Localizer;

// The desktop's on-device translation. Calls block and are made off the GUI thread.
class OnDeviceTranslation {
public:
    // The state of a language pair's packs.
    enum class PackStatus {
        installed,
        // Translatable once its packs are downloaded.
        supported,
        unsupported,
    };

    // One text to translate, answered under its identifier.
    struct Request {
        QString sourceText;
        QString clientIdentifier;

        bool operator==(const Request&) const = default;
    };

    // One answer. Its languages are the service's identifiers ("zh-Hans-CN", "en"): the provider
    // normalises them.
    struct Response {
        std::optional<QString> clientIdentifier;
        QString targetText;
        QString sourceLanguage;
        QString targetLanguage;
    };

    // A failure of the service, in its own vocabulary.
    struct Failure {
        enum class Kind {
            unsupportedLanguagePairing,
            unableToIdentifyLanguage,
            nothingToTranslate,
            // The pair's packs are not installed.
            notInstalled,
            alreadyCancelled,
            // The caller's stop token fired.
            cancelled,
            // There is no on-device translation on this system.
            unavailable,
            other,
        };
        Kind kind = Kind::other;
        // The service's description, fit for the user.
        QString description;
    };

    virtual ~OnDeviceTranslation() = default;

    // Whether this system has on-device translation at all.
    virtual bool isSupported() const = 0;
    // The state of the pair (language codes).
    virtual PackStatus status(const QString& source, const QString& target) = 0;
    // Translates the requests from `source` (none: the service detects it) into `target`. The flag
    // says whether the user started the translation (a service may then offer a download); it
    // changes no decision of the provider.
    virtual std::expected<std::vector<Response>, Failure>
    translate(const std::vector<Request>& requests, const std::optional<QString>& source,
              const QString& target, bool allowsDownloadPrompt, std::stop_token stop) = 0;
    // The pairs (source, target language codes) whose packs are installed, when the service can list
    // them; empty otherwise.
    virtual std::vector<std::pair<QString, QString>> installedPairs() const { return {}; }
    // The system package that provides the pair's packs, where packs are installed as packages;
    // none otherwise.
    virtual std::optional<QString> packageName(const QString& source, const QString& target) const
    {
        (void)source;
        (void)target;
        return std::nullopt;
    }

protected:
    OnDeviceTranslation() = default;
    OnDeviceTranslation(const OnDeviceTranslation&) = default;
    OnDeviceTranslation& operator=(const OnDeviceTranslation&) = default;
};

// A desktop without on-device translation.
class UnavailableOnDeviceTranslation final : public OnDeviceTranslation {
public:
    bool isSupported() const override { return false; }
    PackStatus status(const QString&, const QString&) override { return PackStatus::unsupported; }
    std::expected<std::vector<Response>, Failure> translate(const std::vector<Request>&,
                                                            const std::optional<QString>&, const QString&,
                                                            bool, std::stop_token) override
    {
        return std::unexpected(Failure{Failure::Kind::unavailable, {}});
    }
};

class OnDeviceTranslationProvider final : public TranslationProviding {
public:
    // The built-in engine's id.
    static constexpr auto kID = u"apple";

    // `texts` must outlive the provider; `clock` times the pack check for the log.
    OnDeviceTranslationProvider(std::shared_ptr<OnDeviceTranslation> translation, bool allowsDownloadPrompt,
                                const Localizer& texts, std::shared_ptr<const Clock> clock);

    bool allowsDownloadPrompt() const { return m_allowsDownloadPrompt; }

    // "apple".
    QString id() const override;
    // The text of "translate.kind.apple".
    QString displayName() const override;

    // Blank requests (white space only) are not sent and come back with their own text. With a given
    // source, a pair whose packs are missing fails with languagePackMissing and one the service cannot
    // translate with unsupportedPair, before anything is sent; the codes in the errors are the
    // caller's. One result per request, in request order.
    using TranslationProviding::translate;
    TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                const std::optional<QString>& source, const QString& target,
                                std::stop_token stop) override;

    // Whether `error` says the on-device engine lacks the pair (or cannot tell the text's language):
    // the text may go on to another engine.
    static bool lacksPair(const TranslationError& error);

    // A failure of the service as a TranslationError for the caller's codes.
    static TranslationError map(const OnDeviceTranslation::Failure& failure,
                                const std::optional<QString>& source, const QString& target);

private:
    std::shared_ptr<OnDeviceTranslation> m_translation;
    bool m_allowsDownloadPrompt;
    const Localizer& m_texts;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace tulvo
