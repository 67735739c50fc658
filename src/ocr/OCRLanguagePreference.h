#pragma once

// The languages every text recognition uses, worked out from the list of language identifiers
// ("en-US", "zh-Hans", ...) the settings record keeps (OCRSettings::recognitionLanguages), and the
// mapping of those identifiers to the recognition engine's language data.
//
// Pure functions: safe to use from any thread.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tulvo {

class OCREngine;

namespace OCRLanguagePreference {

// Always recognised besides the chosen languages, unless an English variant is among them.
QString baselineLanguage();
// The languages used while nothing is stored: "zh-Hans", "zh-Hant", "en-US".
QStringList defaultLanguages();

// The stored list (the defaults when none, or an empty one, is stored), with "en-US" added at the end
// when no entry begins with "en". In stored order, repeats kept. The addition is not stored.
QStringList languages(const std::optional<QStringList>& stored);

// The list to store so that the language is recognised too: the list in force with the language
// appended; none when the list in force already holds exactly that identifier (nothing to store).
std::optional<QStringList> addingAppLanguage(const std::optional<QStringList>& stored, const QString& code);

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

// The identifiers of the table whose engine data is not among the installed engine languages, in the
// settings' order.
QStringList missingLanguages(const QStringList& installedEngineLanguages);
// The Debian package that installs the engine's data for an identifier of the table
// ("de-DE" -> "tesseract-ocr-deu", "zh-Hans" -> "tesseract-ocr-chi-sim"); nothing for any other text.
std::optional<QString> debianPackage(QStringView identifier);

// The engine names for the identifiers, in their order without repeats, keeping only installed ones.
QStringList engineLanguages(const QStringList& identifiers, const QStringList& installedEngineLanguages);

} // namespace OCRLanguagePreference

} // namespace tulvo
