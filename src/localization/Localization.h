#pragma once

// Every text the program shows comes from the language tables by key.
//
// A table is a JSON file named by a language code ("en.json", "zh-Hant.json"): one object whose
// members are all strings, key to text. Anything else (malformed JSON, a member that is a number,
// array, object or null) makes the whole file unreadable, and it counts as an empty table. A lookup
// takes the text of the current language, else the English text, else the key itself, so a gap in a
// table shows on screen as its key. "{appName}" in a text becomes the product's name.
//
// Where the tables are found, first existing file wins:
//   1. <folder of the running executable>/../share/tulvo/Localization/<code>.json (installed layout);
//   2. tulvo/Localization/<code>.json under each of the desktop's data folders ($XDG_DATA_HOME, then
//      $XDG_DATA_DIRS), as QStandardPaths::GenericDataLocation lists them;
//   3. the build tree's copy, so the program run from its build folder and the tests find the tables.
//
// The application makes one manager at start-up (over defaultTableFolders() and the product's name)
// and hands it, as the Localizer of the texts, to every part that shows texts.
//
// Threads: the manager lives on the main thread, where `apply` runs; `string` and `text` may be
// called from any thread (tables are replaced whole under a lock, never edited in place).

#include "localization/AppLanguage.h"
#include "localization/LocalizedFormat.h"
#include "localization/Localizer.h"
#include "localization/PluralForms.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace tulvo {

class LocalizationManager : public QObject, public Localizer {
    Q_OBJECT

public:
    using Table = QHash<QString, QString>;

    static constexpr auto appNamePlaceholder = u"{appName}";

    // A manager over the given table folders, searched in order; `appName` replaces "{appName}";
    // `preferredLanguages` is the desktop's list of interface languages that "system" follows.
    // The English table is loaded at once, as the fallback and the current table.
    LocalizationManager(
        QStringList tableFolders, QString appName,
        std::function<QStringList()> preferredLanguages = &AppLanguage::systemPreferredLanguages,
        QObject* parent = nullptr);
    ~LocalizationManager() override;

    // The folders the application's manager searches, in order (see the top of this file).
    static QStringList defaultTableFolders();
    // The build tree's copy of the shipped tables; empty in a build that has none.
    static QString buildTreeTableFolder();

    // The setting last applied ("system" until the first `apply`), not the language it resolved to.
    AppLanguage language() const;
    // `language` resolved against the current preferred languages, read anew on every call.
    AppLanguage::Resolved resolvedLanguage() const;

    // Loads the table of `language` (English reuses the fallback; a missing or unreadable file gives
    // an empty table, so every text falls back to English) and then announces the language.
    // Applying the language already set loads its table again.
    void apply(AppLanguage language);

    // The text of `key` (see the top of this file).
    QString string(const QString& key) const override;
    // The same text with its conversions filled (see LocalizedFormat.h). With no arguments the text is
    // returned as it is, "%" and all; when the conversions and the arguments do not match, the text
    // comes back unformatted. With integer arguments, the last of them picks the text's plural form
    // (PluralForms.h) by the rules of the table's language: the current table's form, else its
    // text without forms, else the English form, else the English text.
    QString string(const QString& key, std::span<const LocalizationArgument> arguments) const override;

    // The path of the file the current table came from, "missing" when there was none, "none" before
    // the first load.
    QString tableSource() const;
    qsizetype tableKeyCount() const;
    qsizetype fallbackKeyCount() const;

    // One line describing the loaded tables, for the launch log:
    // "language=<raw> resolved=<code> keys=<n> fallbackKeys=<n> source=<tableSource>".
    QString diagnosticDescription() const;

    // The first existing table file of `language` in the folders, if any.
    std::optional<QString> tableFilePath(AppLanguage::Resolved language) const;
    // The table in a file; any failure gives an empty table.
    static Table loadTable(const QString& path);

Q_SIGNALS:
    // Emitted by every `apply`, after the new table is in place.
    void languageChanged(tulvo::AppLanguage language);

private:
    AppLanguage::Resolved resolve(AppLanguage language) const;

    const QStringList m_tableFolders;
    const QString m_appName;
    const std::function<QStringList()> m_preferredLanguages;

    QString lookUp(const QString& key, const std::optional<LocalizationArgument>& count) const;

    mutable std::mutex m_mutex; // guards the members below
    AppLanguage m_language = AppLanguage::system;
    Table m_table;
    Table m_fallback;
    std::shared_ptr<const PluralForms> m_tableForms;
    std::shared_ptr<const PluralForms> m_fallbackForms;
    QString m_tableSource = QStringLiteral("none");
};

} // namespace tulvo
