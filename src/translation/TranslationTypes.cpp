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

TranslationError TranslationError::languagePackMissing(std::optional<QString> source, QString target)
{
    return {Kind::languagePackMissing, std::move(source), std::move(target), {}};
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

TranslationAnswer TranslationProviding::translate(const std::vector<TranslationRequest>& requests,
                                                  const std::optional<QString>& source, const QString& target,
                                                  const PartialTranslationHandler&, std::stop_token stop)
{
    return translate(requests, source, target, std::move(stop));
}

} // namespace tulvo
