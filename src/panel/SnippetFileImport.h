#pragma once

// Imports a snippet export file into the store, on the calling (background) thread. The file is read
// twice as a stream: first through to the end to check it whole, so that a file the format refuses
// adds nothing; then again to store its entries in file order, in batches of many snippets per store
// call (one transaction each). Memory holds one batch, whatever the file's size.
//
// An entry whose trimmed text is empty is skipped. Folders are found, or made, by name. An
// abbreviation becomes a live trigger only when the file says it is switched on.
//
// A stop asked while the file is checked adds nothing; asked while it is stored, the entries read so
// far are stored and the import ends there.

#include "core/Clock.h"
#include "panel/SnippetExportFile.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <stop_token>
#include <vector>

namespace tulvo {

class ClipStore;

namespace SnippetFileImport {

enum class Failure {
    unreadable,     // the file cannot be opened or read
    invalid,        // not a snippet export file
    tooLarge,       // over the size cap
    tooManyEntries, // over the entry cap
    tooDeep,        // nested deeper than the cap
};

struct Limits {
    SnippetExportFile::ReadLimits file;
    // A batch is stored once it holds this many entries or this many bytes of text.
    std::int64_t batchEntries = 500;
    std::int64_t batchBytes = 8LL * 1024 * 1024;
};

struct Run {
    std::stop_token stop;
    // On the importing thread: the entries handled of the file's total, once the file has been
    // checked and after each stored batch.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
};

// The number of snippets stored. A store failure ends the import with the batches before it stored.
std::expected<std::int64_t, Failure> importFile(const QString& path, ClipStore& store, TimePoint now,
                                                const Run& run = {}, const Limits& limits = {});

// Stores the entries as snippets, in order, in batches; the number stored.
std::int64_t importEntries(std::vector<SnippetExportEntry> entries, ClipStore& store, TimePoint now,
                           const Limits& limits = {});

} // namespace SnippetFileImport
} // namespace tulvo
