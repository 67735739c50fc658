#pragma once

// The languages every text recognition uses, kept in the user defaults under
// "ocrRecognitionLanguages" as a list of language identifiers ("en-US", "zh-Hans", ...), and the
// mapping of those identifiers to the recognition engine's language data.
//
// Safe to use from any thread (the user defaults lock their own state).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tulvo {

class OCREngine;
class UserDefaults;

namespace OCRLanguagePreference {

inline constexpr auto kDefaultsKey = "ocrRecognitionLanguages";

// Always recognised besides the chosen languages, unless an English variant is among them.
QString baselineLanguage();
// The languages used while nothing is stored: "zh-Hans", "zh-Hant", "en-US".
QStringList defaultLanguages();

// The stored list (the defaults when nothing, or no list of texts, is stored), with "en-US" added at
// the end when no entry begins with "en". In stored order, repeats kept. The addition is not stored.
QStringList languages(const UserDefaults& defaults);
// Stores the list as it is, replacing the previous one.
void setLanguages(UserDefaults& defaults, const QStringList& list);

// Appends the language to the list in force and stores the result, unless the list already holds
// exactly that identifier (then nothing is stored).
void addForAppLanguage(UserDefaults& defaults, const QString& code);

// The languages the engine can recognise, as identifiers in a fixed order, for the settings page;
// the default languages when the engine cannot be asked or has none that this program knows.
QStringList supported(OCREngine& engine);
// The same from a list of the engine's installed language names (nothing: the engine cannot be asked).
QStringList supported(const std::optional<QStringList>& installedEngineLanguages);

// The engine's name for a language identifier: "en-US" -> "eng", "zh-Hans" -> "chi_sim",
// "zh-Hant" -> "chi_tra", "de-DE" -> "deu", ...; other regions of a known language map to it
// ("en-GB" -> "eng"; Chinese in traditional script or of Taiwan, Hong Kong or Macao -> "chi_tra").
// Nothing for a language the table does not know.
std::optional<QString> engineLanguage(QStringView identifier);
// The identifier the settings show for an engine name ("eng" -> "en-US"); nothing when unknown.
std::optional<QString> languageIdentifier(QStringView engineName);

// The engine names for the identifiers, in their order without repeats, keeping only installed ones.
QStringList engineLanguages(const QStringList& identifiers, const QStringList& installedEngineLanguages);

} // namespace OCRLanguagePreference

} // namespace tulvo
