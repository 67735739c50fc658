#include "translation/TranslationTypes.h"

namespace tulvo {

size_t qHash(const TranslationRequest& request, size_t seed) noexcept
{
    return qHashMulti(seed, request.id, request.text);
}

size_t qHash(const TranslationResult& result, size_t seed) noexcept
{
    // Whether the source language is known counts apart from its text: none differs from "".
    return qHashMulti(seed, result.id, result.sourceText, result.targetText,
                      result.sourceLanguage.has_value(), result.sourceLanguage.value_or(QString()),
                      result.targetLanguage);
}

TranslationError TranslationError::languagePackMissing(std::optional<QString> source, QString target,
                                                       QString package)
{
    return {Kind::languagePackMissing, std::move(source), std::move(target), std::move(package)};
}

TranslationError TranslationError::unsupportedPair(std::optional<QString> source, QString target)
{
    return {Kind::unsupportedPair, std::move(source), std::move(target), {}};
}

TranslationError TranslationError::targetUndecided(QString detected)
{
    return {Kind::targetUndecided, {}, {}, std::move(detected)};
}

TranslationError TranslationError::network(QString description)
{
    return {Kind::network, {}, {}, std::move(description)};
}

TranslationError TranslationError::provider(QString message)
{
    return {Kind::provider, {}, {}, std::move(message)};
}

TranslationError TranslationError::other(QString description)
{
    return {Kind::other, {}, {}, std::move(description)};
}

QString TranslationError::logDescription() const
{
    const auto pair = [this] { return source.value_or(u"auto"_qs) + u"→"_qs + target; };
    switch (kind) {
    case Kind::languagePackMissing: return u"languagePackMissing("_qs + pair() + u')';
    case Kind::unsupportedPair: return u"unsupportedPair("_qs + pair() + u')';
    case Kind::targetUndecided: return u"targetUndecided("_qs + text + u')';
    case Kind::network: return u"network("_qs + text + u')';
    case Kind::provider: return u"provider("_qs + text + u')';
    case Kind::unavailable: return u"unavailable"_qs;
    case Kind::languageUndetermined: return u"languageUndetermined"_qs;
    case Kind::nothingToTranslate: return u"nothingToTranslate"_qs;
    case Kind::missingCredentials: return u"missingCredentials"_qs;
    case Kind::cancelled: return u"cancelled"_qs;
    case Kind::other: return u"other("_qs + text + u')';
    }
    return {};
}

TranslationAnswer TranslationProviding::translate(const std::vector<TranslationRequest>& requests,
                                                  const std::optional<QString>& source, const QString& target,
                                                  const PartialTranslationHandler&, std::stop_token stop)
{
    return translate(requests, source, target, std::move(stop));
}

} // namespace tulvo
