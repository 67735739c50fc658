#pragma once

// The interface-language setting and how "system" becomes a concrete language.
//
// Stored by raw name (see the table below); a name of no language gives nothing.

#include "core/NameTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace tulvo {

class Localizer;

// Used like an enumeration (`AppLanguage::de`, `switch (language)`, `a == b`); a class only so that
// the concrete languages can live beside it as `AppLanguage::Resolved`.
class AppLanguage {
public:
    // In the order of the language picker.
    enum Value : std::uint8_t { system, en, de, fr, es, ja, ko, zh, zhHant };

    // A concrete language, never "system"; its code names the language's table file.
    enum class Resolved : std::uint8_t { en, de, fr, es, ja, ko, zh, zhHant };

    constexpr AppLanguage(Value value = system) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static const std::array<AppLanguage, 9>& allCases();
    static const std::array<Resolved, 8>& allResolved();

    // The raw value, also the language's id.
    QString id() const;

    // A concrete language is itself; "system" follows the user's preferred languages, read anew on
    // every call.
    Resolved resolved() const;
    // The same against a given list of preferred languages.
    Resolved resolvedWith(const QStringList& preferredLanguages) const;
    // Only the first preferred language counts; nothing offered (or an empty list) is English.
    static Resolved resolved(const QStringList& preferredLanguages);
    // The desktop's ordered list of interface languages.
    static QStringList systemPreferredLanguages();

    // Each language in its own language; only "system" is localized, by `texts`.
    QString displayName(const Localizer& texts) const;
    // The text-recognition language that belongs to the interface language.
    QString ocrLanguage() const;

    // The file name of a language's table, without ".json": "en", ..., "zh", "zh-Hant".
    static QString code(Resolved language);
    static QString ocrLanguage(Resolved language);

private:
    Value m_value;
};

// The raw value of a setting is its id; the raw value of a concrete language is its code.
inline constexpr auto kAppLanguageNames = makeNameTable<AppLanguage::Value>({
    {AppLanguage::system, u"system"},
    {AppLanguage::en, u"en"},
    {AppLanguage::de, u"de"},
    {AppLanguage::fr, u"fr"},
    {AppLanguage::es, u"es"},
    {AppLanguage::ja, u"ja"},
    {AppLanguage::ko, u"ko"},
    {AppLanguage::zh, u"zh"},
    {AppLanguage::zhHant, u"zh-Hant"},
});
constexpr const auto& nameTable(std::type_identity<AppLanguage>)
{
    return kAppLanguageNames;
}
constexpr const auto& nameTable(std::type_identity<AppLanguage::Value>)
{
    return kAppLanguageNames;
}

inline constexpr auto kResolvedAppLanguageNames = makeNameTable<AppLanguage::Resolved>({
    {AppLanguage::Resolved::en, u"en"},
    {AppLanguage::Resolved::de, u"de"},
    {AppLanguage::Resolved::fr, u"fr"},
    {AppLanguage::Resolved::es, u"es"},
    {AppLanguage::Resolved::ja, u"ja"},
    {AppLanguage::Resolved::ko, u"ko"},
    {AppLanguage::Resolved::zh, u"zh"},
    {AppLanguage::Resolved::zhHant, u"zh-Hant"},
});
constexpr const auto& nameTable(std::type_identity<AppLanguage::Resolved>)
{
    return kResolvedAppLanguageNames;
}

} // namespace tulvo
