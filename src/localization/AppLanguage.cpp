#include "localization/AppLanguage.h"

#include "localization/Localizer.h"

#include <QLocale>

namespace tulvo {

const std::array<AppLanguage, 9>& AppLanguage::allCases()
{
    static constexpr std::array<AppLanguage, 9> cases = tulvo::allCases<AppLanguage>();
    return cases;
}

const std::array<AppLanguage::Resolved, 8>& AppLanguage::allResolved()
{
    static constexpr std::array<Resolved, 8> cases = tulvo::allCases<Resolved>();
    return cases;
}

QString AppLanguage::id() const
{
    return rawName(*this);
}

AppLanguage::Resolved AppLanguage::resolved() const
{
    // Only "system" needs the desktop's list; a concrete language never reads it.
    if (m_value != system) return resolvedWith({});
    return resolved(systemPreferredLanguages());
}

AppLanguage::Resolved AppLanguage::resolvedWith(const QStringList& preferredLanguages) const
{
    switch (m_value) {
    case system: return resolved(preferredLanguages);
    case en: return Resolved::en;
    case de: return Resolved::de;
    case fr: return Resolved::fr;
    case es: return Resolved::es;
    case ja: return Resolved::ja;
    case ko: return Resolved::ko;
    case zh: return Resolved::zh;
    case zhHant: return Resolved::zhHant;
    }
    return Resolved::en;
}

AppLanguage::Resolved AppLanguage::resolved(const QStringList& preferredLanguages)
{
    // Desktop locale names write "zh_TW" where language tags write "zh-TW"; both mean the same.
    const QString first =
        preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first().toLower();
    const QString tag = QString(first).replace(u'_', u'-');
    if (tag.startsWith(u"zh")) {
        const bool traditional =
            tag.contains(u"hant") || tag.contains(u"-tw") || tag.contains(u"-hk") || tag.contains(u"-mo");
        return traditional ? Resolved::zhHant : Resolved::zh;
    }
    if (tag.startsWith(u"ja")) return Resolved::ja;
    if (tag.startsWith(u"ko")) return Resolved::ko;
    if (tag.startsWith(u"de")) return Resolved::de;
    if (tag.startsWith(u"fr")) return Resolved::fr;
    if (tag.startsWith(u"es")) return Resolved::es;
    return Resolved::en;
}

QStringList AppLanguage::systemPreferredLanguages()
{
    return QLocale::system().uiLanguages();
}

QString AppLanguage::displayName(const Localizer& texts) const
{
    switch (m_value) {
    case system: return texts.text(QStringLiteral("settings.language.system"));
    case en: return QStringLiteral("English");
    case de: return QStringLiteral("Deutsch");
    case fr: return QStringLiteral("Français");
    case es: return QStringLiteral("Español");
    case ja: return QStringLiteral("日本語");
    case ko: return QStringLiteral("한국어");
    case zh: return QStringLiteral("简体中文");
    case zhHant: return QStringLiteral("繁體中文");
    }
    return {};
}

QString AppLanguage::ocrLanguage() const
{
    return ocrLanguage(resolved());
}

QString AppLanguage::code(Resolved language)
{
    return rawName(language);
}

QString AppLanguage::ocrLanguage(Resolved language)
{
    switch (language) {
    case Resolved::en: return QStringLiteral("en-US");
    case Resolved::de: return QStringLiteral("de-DE");
    case Resolved::fr: return QStringLiteral("fr-FR");
    case Resolved::es: return QStringLiteral("es-ES");
    case Resolved::ja: return QStringLiteral("ja-JP");
    case Resolved::ko: return QStringLiteral("ko-KR");
    case Resolved::zh: return QStringLiteral("zh-Hans");
    case Resolved::zhHant: return QStringLiteral("zh-Hant");
    }
    return {};
}

} // namespace tulvo
