#pragma once

// Names of languages (for the translation features), written in the interface language.

#include <QLocale>
#include <QString>

#include <optional>

namespace tulvo {
class LocalizationManager;
}

namespace tulvo::LanguageDisplayName {

// The locale of the interface language: the code of the manager's current setting, resolved now.
QLocale uiLocale(const LocalizationManager& localization);

// The name of a language code (a language tag such as "en", "zh-Hans", "sr-Latn-RS") in the
// interface language of `localization`, or in `locale`. A code with a script keeps the script in its
// name ("Chinese (Traditional)"); otherwise only the language counts. The first letter is capitalised
// by the locale's rules; a language nobody names comes back as the code itself.
QString of(const QString& code, const LocalizationManager& localization);
QString of(const QString& code, const QLocale& locale);

// The label of a translation direction: "<source> → <target>", "?" standing for a missing source.
QString pair(const std::optional<QString>& source, const QString& target,
             const LocalizationManager& localization);
QString pair(const std::optional<QString>& source, const QString& target, const QLocale& locale);

} // namespace tulvo::LanguageDisplayName
