#include "panel/SnippetFileImport.h"

#include "core/ClipStore.h"
#include "core/SnippetFolder.h"
#include "core/TextRules.h"
#include "pasteboard/PasteboardReader.h"

#include <QFile>

#include <optional>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace snippet_file_import_impl {

using Failure = SnippetFileImport::Failure;

Failure failureOf(SnippetExportFile::ReadFailure failure)
{
    switch (failure) {
    case SnippetExportFile::ReadFailure::tooLarge: return Failure::tooLarge;
    case SnippetExportFile::ReadFailure::tooManyEntries: return Failure::tooManyEntries;
    case SnippetExportFile::ReadFailure::tooDeep: return Failure::tooDeep;
    case SnippetExportFile::ReadFailure::unreadable: return Failure::unreadable;
    case SnippetExportFile::ReadFailure::invalid:
    case SnippetExportFile::ReadFailure::stopped: break;
    }
    return Failure::invalid;
}

// The entries gathered into batches and handed to the store a batch at a time.
class Batches {
public:
    Batches(ClipStore& store, TimePoint now, const SnippetFileImport::Limits& limits,
            const SnippetFileImport::Run& run = {}, std::int64_t total = 0)
        : m_store(store), m_now(now), m_limits(limits), m_run(run), m_total(total),
          // Without the folders every named folder is made anew.
          m_folders(store.snippetFolders().value_or(std::vector<SnippetFolder>{}))
    {
    }

    std::int64_t imported = 0;
    bool failed = false;

    // False once the store has failed or a stop was asked.
    bool add(SnippetExportEntry&& entry)
    {
        ++m_handled;
        if (!take(std::move(entry))) return false;
        // Asked to stop: what has been read is kept.
        if (m_run.stop.stop_requested()) {
            flush();
            return false;
        }
        return true;
    }

    bool flush()
    {
        if (m_batch.empty()) return !failed;
        const auto added = m_store.addSnippets(m_batch);
        m_batch.clear();
        m_bytes = 0;
        if (!added) {
            failed = true;
            return false;
        }
        imported += *added;
        if (m_run.progress) m_run.progress(m_handled, m_total);
        return true;
    }

private:
    bool take(SnippetExportEntry&& entry)
    {
        const QString text = text::trimmedWhitespaceAndNewlines(entry.text);
        if (text.isEmpty()) return true;
        SnippetToAdd snippet;
        snippet.clip = PasteboardReader::textClip(text, m_now);
        snippet.title = std::move(entry.title);
        // A folder the store refuses leaves the snippet outside any.
        snippet.folderID = m_folders.folderID(entry.folder, m_store);
        if (entry.abbreviation && !text::trimmedWhitespaceAndNewlines(*entry.abbreviation).isEmpty()) {
            snippet.abbreviation = std::move(entry.abbreviation);
            snippet.expansionEnabled = entry.expansionEnabled.value_or(false);
        }
        m_bytes += text.size() * qsizetype(sizeof(QChar));
        m_batch.push_back(std::move(snippet));
        if (std::int64_t(m_batch.size()) >= m_limits.batchEntries || m_bytes >= m_limits.batchBytes)
            return flush();
        return true;
    }

    ClipStore& m_store;
    TimePoint m_now;
    const SnippetFileImport::Limits& m_limits;
    const SnippetFileImport::Run& m_run;
    std::int64_t m_total;
    std::int64_t m_handled = 0;
    SnippetFolderNameResolver m_folders;
    std::vector<SnippetToAdd> m_batch;
    std::int64_t m_bytes = 0;
};

// The file's bytes a piece at a time, from the start.
BoundedJsonReader::Source pieces(QFile& file)
{
    return [&file](QByteArray& piece) {
        constexpr qint64 kPieceBytes = 64 * 1024;
        piece = file.read(kPieceBytes);
        return file.error() == QFileDevice::NoError;
    };
}

} // namespace snippet_file_import_impl
} // namespace

std::expected<std::int64_t, SnippetFileImport::Failure>
SnippetFileImport::importFile(const QString& path, ClipStore& store, TimePoint now, const Run& run,
                              const Limits& limits)
{
    using namespace snippet_file_import_impl;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(Failure::unreadable);
    // The size on disk first; the reading is capped too, whatever the file does meanwhile.
    if (file.size() > limits.file.maxFileBytes) return std::unexpected(Failure::tooLarge);

    std::int64_t total = 0;
    const auto checked = SnippetExportFile::read(
        pieces(file),
        [&](SnippetExportEntry&&) {
            ++total;
            return !run.stop.stop_requested();
        },
        limits.file);
    if (!checked) {
        if (checked.error() == SnippetExportFile::ReadFailure::stopped) return 0;
        return std::unexpected(failureOf(checked.error()));
    }
    if (run.progress) run.progress(0, total);

    if (!file.seek(0)) return std::unexpected(Failure::unreadable);
    Batches batches(store, now, limits, run, total);
    const auto stored = SnippetExportFile::read(
        pieces(file), [&](SnippetExportEntry&& entry) { return batches.add(std::move(entry)); }, limits.file);
    // What was stored stays stored: the count says how much that was.
    if (stored) batches.flush();
    return batches.imported;
}

std::int64_t SnippetFileImport::importEntries(std::vector<SnippetExportEntry> entries, ClipStore& store,
                                              TimePoint now, const Limits& limits)
{
    using namespace snippet_file_import_impl;
    Batches batches(store, now, limits);
    for (SnippetExportEntry& entry : entries)
        if (!batches.add(std::move(entry))) break;
    batches.flush();
    return batches.imported;
}

} // namespace tulvo
