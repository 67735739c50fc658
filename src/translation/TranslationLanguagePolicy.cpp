#include "translation/TranslationLanguagePolicy.h"

namespace tulvo {

size_t qHash(const TranslationLanguagePair& pair, size_t seed) noexcept
{
    return qHashMulti(seed, pair.source.has_value(), pair.source.value_or(QString()), pair.target);
}

namespace TranslationLanguagePolicy {

namespace language_policy_detail {

QString capitalized(QStringView piece)
{
    QString text = piece.toString().toLower();
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

} // namespace language_policy_detail

Components components(QStringView code)
{
    QString unified = code.toString();
    unified.replace(u'_', u'-');
    const QStringList pieces = unified.split(u'-', Qt::SkipEmptyParts);

    Components parts;
    if (pieces.isEmpty()) {
        parts.language = unified.toLower();
        return parts;
    }
    parts.language = pieces.first().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        if (piece.size() == 4 && !parts.script)
            parts.script = language_policy_detail::capitalized(piece);
        else if ((piece.size() == 2 || piece.size() == 3) && !parts.region)
            parts.region = piece.toUpper();
    }
    return parts;
}

QString normalized(QStringView code)
{
    const Components parts = components(code);
    return parts.script ? parts.language + u'-' + *parts.script : parts.language;
}

bool isSameLanguage(QStringView a, QStringView b)
{
    const Components first = components(a);
    const Components second = components(b);
    if (first.language != second.language) return false;
    return !first.script || !second.script || *first.script == *second.script;
}

TranslationLanguagePair resolve(const std::optional<QString>& detected, const QString& target,
                                const std::optional<QString>& secondary)
{
    const bool useSecondary =
        detected && isSameLanguage(*detected, target) && secondary && !isSameLanguage(*detected, *secondary);
    return {detected, useSecondary ? *secondary : target};
}

TranslationLanguagePair resolveExplicit(const std::optional<QString>& detected, const QString& explicitTarget)
{
    if (detected && !isSameLanguage(*detected, explicitTarget)) return {detected, explicitTarget};
    return {std::nullopt, explicitTarget};
}

bool isIdentity(const std::optional<QString>& detected, const QString& target)
{
    return detected && !detected->isEmpty() && isSameLanguage(*detected, target);
}

std::optional<QString> offeredLanguage(QStringView code, const QStringList& offered)
{
    const QString wanted = normalized(code);
    for (const QString& element : offered)
        if (normalized(element) == wanted) return element;

    const Components parts = components(code);
    if (parts.language == u"zh" && !parts.script) {
        const bool traditional =
            parts.region && (*parts.region == u"TW" || *parts.region == u"HK" || *parts.region == u"MO");
        const QString chinese = traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
        for (const QString& element : offered)
            if (normalized(element) == chinese) return element;
    }

    for (const QString& element : offered)
        if (isSameLanguage(element, code)) return element;
    return std::nullopt;
}

QString defaultTarget(const QStringList& preferredLanguages, const QStringList& offered,
                      const QString& appLanguage)
{
    for (const QString& preferred : preferredLanguages)
        if (auto match = offeredLanguage(preferred, offered)) return *match;
    return defaultTarget(appLanguage);
}

QString defaultTarget(const QString& appLanguage)
{
    return appLanguage == u"zh" ? QStringLiteral("zh-Hans") : appLanguage;
}

std::optional<QString> defaultSecondary(const QString& target, const QStringList& preferredLanguages,
                                        const QStringList& offered)
{
    const Components targetParts = components(target);
    for (const QString& preferred : preferredLanguages) {
        const Components parts = components(preferred);
        const bool otherLanguage = parts.language != targetParts.language;
        const bool otherScript =
            !otherLanguage && parts.script && targetParts.script && *parts.script != *targetParts.script;
        if (!otherLanguage && !otherScript) continue;
        if (auto match = offeredLanguage(preferred, offered)) return match;
    }
    if (!isSameLanguage(target, u"en")) return offeredLanguage(u"en", offered);
    return std::nullopt;
}

TargetAndSecondary promotingTarget(QStringView code, const QString& target,
                                   const std::optional<QString>& secondary)
{
    TargetAndSecondary promoted{normalized(code), secondary};
    if (secondary && isSameLanguage(*secondary, promoted.target)) promoted.secondary = target;
    return promoted;
}

} // namespace TranslationLanguagePolicy

} // namespace tulvo
