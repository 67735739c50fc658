#pragma once

// Language codes and the pair of languages a translation runs between. A code is up to three subtags
// separated by "-" or "_": a language, optionally a four-letter script, optionally a region of two
// letters or three digits ("zh_Hant_TW", "pt-BR", "es-419"). Its normalised form keeps the language in
// lower case and a capitalised script ("zh-Hans", "pt"), never the region.
//
// The policy reads no settings and no locale: callers pass the user's preferred languages, the offered
// target languages and the interface language. Pure functions, callable from any thread.

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tulvo {

struct TranslationLanguagePair {
    // None: the source is to be detected.
    std::optional<QString> source;
    QString target;

    bool operator==(const TranslationLanguagePair&) const = default;
};

size_t qHash(const TranslationLanguagePair& pair, size_t seed = 0) noexcept;

namespace TranslationLanguagePolicy {

struct Components {
    // Lower case.
    QString language;
    // First letter upper case, the rest lower case ("Hant").
    std::optional<QString> script;
    // Upper case ("BR", "419").
    std::optional<QString> region;

    bool operator==(const Components&) const = default;
};

Components components(QStringView code);
QString normalized(QStringView code);

// The languages are equal and, where both codes name a script, so are the scripts; regions do not count.
bool isSameLanguage(QStringView a, QStringView b);

// The source stays as detected; the target becomes `secondary` when the text is already in `target`
// and the secondary is another language.
TranslationLanguagePair resolve(const std::optional<QString>& detected, const QString& target,
                                const std::optional<QString>& secondary);
// The target is the one the user chose; a detected source of the target's language is dropped.
TranslationLanguagePair resolveExplicit(const std::optional<QString>& detected,
                                        const QString& explicitTarget);

// The detected language (not empty) is the target's.
bool isIdentity(const std::optional<QString>& detected, const QString& target);

// The element of `offered` (unchanged) that serves for `code`: an exact match, then for Chinese
// without a script the simplified or traditional form its region suggests, then any of the same
// language.
std::optional<QString> offeredLanguage(QStringView code, const QStringList& offered);

// The first preferred language that is offered, else the interface language's default.
QString defaultTarget(const QStringList& preferredLanguages, const QStringList& offered,
                      const QString& appLanguage);
// "zh" gives "zh-Hans"; every other interface language is its own default.
QString defaultTarget(const QString& appLanguage);

// The first offered preferred language other than the target, else English when the target is not.
std::optional<QString> defaultSecondary(const QString& target, const QStringList& preferredLanguages,
                                        const QStringList& offered);

struct TargetAndSecondary {
    QString target;
    std::optional<QString> secondary;

    bool operator==(const TargetAndSecondary&) const = default;
};

// Makes `code` the target; when the secondary is that language, the old target takes its place.
TargetAndSecondary promotingTarget(QStringView code, const QString& target,
                                   const std::optional<QString>& secondary);

} // namespace TranslationLanguagePolicy

} // namespace tulvo
