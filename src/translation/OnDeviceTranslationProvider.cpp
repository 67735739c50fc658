#include "translation/OnDeviceTranslationProvider.h"

#include "core/Clock.h"
#include "localization/Localizer.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationLanguagePolicy.h"

#include <QHash>

namespace tulvo {

namespace on_device_detail {

QString statusName(OnDeviceTranslation::PackStatus status)
{
    switch (status) {
    case OnDeviceTranslation::PackStatus::installed: return QStringLiteral("installed");
    case OnDeviceTranslation::PackStatus::supported: return QStringLiteral("supported");
    case OnDeviceTranslation::PackStatus::unsupported: return QStringLiteral("unsupported");
    }
    return QStringLiteral("unknown");
}

} // namespace on_device_detail

OnDeviceTranslationProvider::OnDeviceTranslationProvider(std::shared_ptr<OnDeviceTranslation> translation,
                                                         bool allowsDownloadPrompt, const Localizer& texts,
                                                         std::shared_ptr<const Clock> clock)
    : m_translation(std::move(translation)), m_allowsDownloadPrompt(allowsDownloadPrompt), m_texts(texts),
      m_clock(std::move(clock))
{
}

QString OnDeviceTranslationProvider::id() const
{
    return QString::fromUtf16(kID);
}

QString OnDeviceTranslationProvider::displayName() const
{
    return m_texts.text(QStringLiteral("translate.kind.apple"));
}

TranslationAnswer OnDeviceTranslationProvider::translate(const std::vector<TranslationRequest>& requests,
                                                         const std::optional<QString>& source,
                                                         const QString& target, std::stop_token stop)
{
    // Blank texts are not sent; they are sent untrimmed otherwise.
    std::vector<OnDeviceTranslation::Request> sent;
    for (const TranslationRequest& request : requests)
        if (!request.text.trimmed().isEmpty()) sent.push_back({request.text, request.id});
    if (sent.empty()) return std::unexpected(TranslationError::nothingToTranslate());
    if (stop.stop_requested()) return std::unexpected(TranslationError::cancelled());

    if (!source) {
        TranslationDiagnostics::stage(QStringLiteral("apple.packStatus"),
                                      QStringLiteral("skipped \u2014 source unknown, engine will detect"));
    } else {
        const double startedAt = m_clock->uptime();
        const OnDeviceTranslation::PackStatus status = m_translation->status(*source, target);
        TranslationDiagnostics::stage(
            QStringLiteral("apple.packStatus"),
            QStringLiteral("%1 (%2ms)")
                .arg(on_device_detail::statusName(status),
                     QString::asprintf("%.0f", (m_clock->uptime() - startedAt) * 1000.0)));
        if (status == OnDeviceTranslation::PackStatus::supported)
            return std::unexpected(TranslationError::languagePackMissing(
                source, target, m_translation->packageName(*source, target).value_or(QString())));
        if (status == OnDeviceTranslation::PackStatus::unsupported)
            return std::unexpected(TranslationError::unsupportedPair(source, target));
    }

    const auto answered = m_translation->translate(sent, source, target, m_allowsDownloadPrompt, stop);
    if (!answered) {
        TranslationError error = map(answered.error(), source, target);
        if (error.kind == TranslationError::Kind::languagePackMissing && source)
            error.text = m_translation->packageName(*source, target).value_or(QString());
        return std::unexpected(std::move(error));
    }

    // The later of two answers under one identifier wins; an answer without one is dropped.
    QHash<QString, const OnDeviceTranslation::Response*> byIdentifier;
    for (const OnDeviceTranslation::Response& response : *answered)
        if (response.clientIdentifier) byIdentifier.insert(*response.clientIdentifier, &response);

    std::vector<TranslationResult> results;
    results.reserve(requests.size());
    for (const TranslationRequest& request : requests) {
        const auto found =
            request.text.trimmed().isEmpty() ? byIdentifier.constEnd() : byIdentifier.constFind(request.id);
        if (found == byIdentifier.constEnd()) {
            results.push_back({request.id, request.text, request.text, source, target});
            continue;
        }
        const OnDeviceTranslation::Response& response = **found;
        results.push_back({request.id, request.text, response.targetText,
                           TranslationLanguagePolicy::normalized(response.sourceLanguage),
                           TranslationLanguagePolicy::normalized(response.targetLanguage)});
    }
    return results;
}

TranslationError OnDeviceTranslationProvider::map(const OnDeviceTranslation::Failure& failure,
                                                  const std::optional<QString>& source, const QString& target)
{
    using Kind = OnDeviceTranslation::Failure::Kind;
    switch (failure.kind) {
    case Kind::unsupportedLanguagePairing: return TranslationError::unsupportedPair(source, target);
    case Kind::unableToIdentifyLanguage: return TranslationError::languageUndetermined();
    case Kind::nothingToTranslate: return TranslationError::nothingToTranslate();
    case Kind::notInstalled: return TranslationError::languagePackMissing(source, target);
    case Kind::alreadyCancelled:
    case Kind::cancelled: return TranslationError::cancelled();
    case Kind::unavailable: return TranslationError::unavailable();
    case Kind::other: break;
    }
    return TranslationError::provider(failure.description);
}

bool OnDeviceTranslationProvider::lacksPair(const TranslationError& error)
{
    using Kind = TranslationError::Kind;
    return error.kind == Kind::unsupportedPair || error.kind == Kind::languagePackMissing ||
           error.kind == Kind::languageUndetermined;
}

} // namespace tulvo
