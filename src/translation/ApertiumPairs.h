#pragma once

// The language pairs of Apertium, the offline translator Debian packages one pair at a time: the
// pairs installed on this system, read from the mode files its packages install
// (/usr/share/apertium/modes/eng-spa.mode translates English into Spanish), the program's language
// codes for Apertium's own (ISO 639-3 and 639-1 mixed: "eng", "en", "hbs"), and the Debian package
// that provides each pair.
//
// Pure functions; readInstalledPairs() reads one folder and may be called on any thread.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tulvo::apertium {

// One installed translation direction.
struct InstalledPair {
    // The program's codes ("en", "es").
    QString source;
    QString target;
    // The mode Apertium is asked for ("eng-spa").
    QString mode;

    bool operator==(const InstalledPair&) const = default;
};

// The program's code for one of Apertium's ("eng" and "en" -> "en", "hbs" -> "sh"); none for a
// code the table does not know.
std::optional<QString> programLanguage(QStringView apertiumCode);

// The directions whose mode files are in `modesFolder`, sorted by mode. A mode is "<source>-<target>"
// of two known codes; variants ("eng-cat_valencia"), other files and unknown codes are left out. A
// missing folder has none.
std::vector<InstalledPair> readInstalledPairs(const QString& modesFolder);

// The installed direction from `source` into `target` (program codes, compared by language), or none.
std::optional<InstalledPair> findPair(const std::vector<InstalledPair>& pairs, const QString& source,
                                      const QString& target);

// The Debian package that provides the pair in either direction (program codes: "en", "es" ->
// "apertium-eng-spa"); none when Debian packages no such pair.
std::optional<QString> debianPackage(const QString& source, const QString& target);

} // namespace tulvo::apertium
