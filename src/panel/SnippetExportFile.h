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
// Read as a stream (BoundedJsonReader), one entry at a time, so the memory a file takes is that of
// its largest entry; its size, nesting and number of entries are checked as it is read.

#include "portability/BoundedJsonReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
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

// The caps a snippet export file is read within.
struct SnippetFileLimits {
    std::int64_t maxFileBytes = 50LL * 1024 * 1024;
    // Far more than anyone keeps as snippets; the expansion engine watches every one of them.
    std::int64_t maxEntries = 100'000;
    // The format nests three deep; the rest is room for unknown keys.
    int maxDepth = 32;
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
    // None when the bytes are not a readable snippet export file (or are over the limits).
    static std::optional<SnippetExportFile> decoded(const QByteArray& bytes);

    using ReadLimits = SnippetFileLimits;
    enum class ReadFailure {
        invalid,        // not JSON, or not a snippet export file
        tooLarge,       // over maxFileBytes
        tooManyEntries, // over maxEntries
        tooDeep,        // nested deeper than maxDepth
        unreadable,     // the source failed
        stopped,        // the entry handler said stop
    };
    // Receives each entry in file order; false stops the reading with `stopped`.
    using EntryHandler = std::function<bool(SnippetExportEntry&& entry)>;
    // Reads the whole file from the source, handing on each entry as it is complete; the file's
    // version when it is readable. Entries handed on before a failure were valid, the file is not.
    static std::expected<std::optional<std::int64_t>, ReadFailure>
    read(const BoundedJsonReader::Source& source, const EntryHandler& onEntry, const ReadLimits& limits = {});
};

} // namespace tulvo
