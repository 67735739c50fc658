#include "translation/TranslationErrorPresenter.h"

#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "localization/Localizer.h"

namespace tulvo::TranslationErrorPresenter {

namespace error_presenter_detail {

QString languageName(const std::optional<QString>& code, const LocalizationManager& localization)
{
    if (!code) return QStringLiteral("?");
    return LanguageDisplayName::of(*code, localization);
}

} // namespace error_presenter_detail

QString message(const TranslationError& error, const LocalizationManager& localization,
                const QString& unavailableReasonKey)
{
    using error_presenter_detail::languageName;
    using Kind = TranslationError::Kind;
    switch (error.kind) {
    case Kind::languagePackMissing:
        return packMissing(localization, error.source, error.target, error.package(),
                           [&localization](const QString& code) { return languageName(code, localization); });
    case Kind::unsupportedPair:
        return localization.text(QStringLiteral("translate.error.unsupportedPair"),
                                 languageName(error.source, localization),
                                 languageName(error.target, localization));
    case Kind::targetUndecided:
        return localization.text(QStringLiteral("translate.error.targetUndecided"),
                                 languageName(error.text, localization));
    case Kind::network: return localization.text(QStringLiteral("translate.error.network"), error.text);
    case Kind::provider:
    case Kind::other: return error.text;
    case Kind::unavailable: return localization.text(unavailableReasonKey);
    case Kind::languageUndetermined: return localization.text(QStringLiteral("translate.error.undetermined"));
    case Kind::nothingToTranslate: return localization.text(QStringLiteral("translate.error.noText"));
    case Kind::missingCredentials: return localization.text(QStringLiteral("translate.unavailable.needsKey"));
    case Kind::cancelled: return localization.text(QStringLiteral("translate.error.cancelled"));
    }
    return error.text;
}

QString packMissing(const Localizer& texts, const std::optional<QString>& source, const QString& target,
                    const QString& package, const std::function<QString(const QString&)>& languageName)
{
    const QString missing =
        texts.text(QStringLiteral("translate.error.packMissing"),
                   source ? languageName(*source) : QStringLiteral("?"), languageName(target));
    if (package.isEmpty()) return missing;
    return missing + u' ' + texts.text(QStringLiteral("translate.error.packMissing.install"), package);
}

} // namespace tulvo::TranslationErrorPresenter
