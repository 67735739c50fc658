#include "localization/LanguageDisplayName.h"

#include "localization/Localization.h"

#include <QStringList>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tulvo {

namespace language_display_detail {

// Qt has no names of one language in another; ICU's locale data has them.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::optional<icu::Locale> icuLocale(const QString& languageTag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(languageTag.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') return std::nullopt;
    return locale;
}

icu::Locale displayLocale(const QLocale& locale)
{
    return icuLocale(locale.bcp47Name()).value_or(icu::Locale::getEnglish());
}

// ICU answers with the code itself when it has no name.
bool isNamed(const QString& name, const char* code)
{
    return !name.isEmpty() && name.compare(QLatin1String(code), Qt::CaseInsensitive) != 0;
}

// A script subtag is a part after the first that is exactly four characters long.
bool hasScript(const QStringList& parts)
{
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i].size() == 4) return true;
    }
    return false;
}

QString sentenceCased(const QString& name, const QLocale& locale)
{
    if (name.isEmpty()) return name;
    const qsizetype firstLength = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return locale.toUpper(name.left(firstLength)) + name.mid(firstLength);
}

std::optional<QString> fullName(const QString& code, const icu::Locale& display)
{
    const auto locale = icuLocale(code);
    if (!locale) return std::nullopt;
    icu::UnicodeString language;
    icu::UnicodeString script;
    locale->getDisplayLanguage(display, language);
    locale->getDisplayScript(display, script);
    if (!isNamed(fromIcu(language), locale->getLanguage()) ||
        !isNamed(fromIcu(script), locale->getScript())) {
        return std::nullopt;
    }
    icu::UnicodeString name;
    locale->getDisplayName(display, name);
    return fromIcu(name);
}

std::optional<QString> languageName(const QString& language, const icu::Locale& display)
{
    const auto locale = icuLocale(language);
    if (!locale) return std::nullopt;
    icu::UnicodeString name;
    locale->getDisplayLanguage(display, name);
    const QString text = fromIcu(name);
    if (!isNamed(text, locale->getLanguage())) return std::nullopt;
    return text;
}

} // namespace language_display_detail

QLocale LanguageDisplayName::uiLocale(const LocalizationManager& localization)
{
    return QLocale(AppLanguage::code(localization.resolvedLanguage()));
}

QString LanguageDisplayName::of(const QString& code, const LocalizationManager& localization)
{
    return of(code, uiLocale(localization));
}

QString LanguageDisplayName::of(const QString& code, const QLocale& locale)
{
    using namespace language_display_detail;
    const icu::Locale display = displayLocale(locale);
    const QStringList parts = code.split(u'-');

    std::optional<QString> name;
    if (hasScript(parts)) name = fullName(code, display);
    if (!name) name = languageName(parts.first(), display);
    if (!name) return code;
    return sentenceCased(*name, locale);
}

QString LanguageDisplayName::pair(const std::optional<QString>& source, const QString& target,
                                  const LocalizationManager& localization)
{
    return pair(source, target, uiLocale(localization));
}

QString LanguageDisplayName::pair(const std::optional<QString>& source, const QString& target,
                                  const QLocale& locale)
{
    const QString from = source ? of(*source, locale) : QStringLiteral("?");
    return from + QStringLiteral(" \u2192 ") + of(target, locale);
}

} // namespace tulvo
