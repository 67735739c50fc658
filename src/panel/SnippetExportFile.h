#pragma once

// The snippet export file: the user's text snippets as one JSON object, to be read back on this
// computer or another one.
//
//   {"snippets": [{"abbreviation": "sig", "expansionEnabled": true, "folder": "Mail",
//                  "text": "Best regards", "title": "Signature"}, ...],
//    "version": 2}
//
// Written pretty-printed in UTF-8 with sorted keys, "/" unescaped and absent values left out.
// Read: unknown keys are ignored, null counts as absent, a known key of another type, a missing
// "snippets" or an entry without "text" makes the whole file unreadable; "version" is not looked at.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

struct SnippetExportEntry {
    std::optional<QString> title;
    std::optional<QString> abbreviation;
    // Absent: the file does not say.
    std::optional<bool> expansionEnabled;
    // The folder's name (folders are matched by name on import).
    std::optional<QString> folder;
    QString text;

    bool operator==(const SnippetExportEntry&) const = default;
};

struct SnippetExportFile {
    static constexpr int kCurrentVersion = 2;
    // The name a save dialog offers.
    static QString defaultFileName() { return QStringLiteral("Tulvo-Snippets.json"); }

    std::optional<std::int64_t> version;
    std::vector<SnippetExportEntry> snippets;

    bool operator==(const SnippetExportFile&) const = default;

    // None when a text cannot be encoded.
    std::optional<QByteArray> encoded() const;
    // None when the bytes are not a readable snippet export file.
    static std::optional<SnippetExportFile> decoded(const QByteArray& bytes);
};

} // namespace tulvo
