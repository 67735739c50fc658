// Export and import of the whole history as an archive: throughput in bytes of clip content per
// second, plain and sealed, and the process's peak resident memory during the run. The history is
// the tests' in-memory store (no database): the exported one is filled before the measurement
// starts, so the peak's growth is the archive code's alone; the store an import fills keeps what it
// takes, which `kept_by_store_KiB` reports so that it can be told apart. What the archive code
// itself holds must stay flat, not grow with the number of clips or the size of the attachments.
//
// Arguments: clips, then mebibytes of attachments spread evenly over every tenth clip (each such
// clip carries one incompressible payload over the inline limit); every clip also has a short text.

#include "BenchMemory.h"
#include "fakes/InMemoryClipStore.h"
#include "portability/HistoryExporter.h"
#include "portability/HistoryImporter.h"
#include "portability/ZipArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

using namespace tulvo;

namespace {

constexpr std::int64_t kMiB = 1'048'576;
constexpr std::int64_t kAttachmentEvery = 10;
const QString kPassword = QStringLiteral("correct horse battery staple");

// A history of `clips` clips whose content is made from its id.
struct SyntheticHistory {
    std::int64_t clips = 0;
    std::int64_t attachmentBytes = 0; // per clip that has one

    QByteArray attachment(std::int64_t id) const
    {
        std::mt19937_64 generator(static_cast<std::uint64_t>(id));
        QByteArray bytes(attachmentBytes, Qt::Uninitialized);
        for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
            const auto value = generator();
            std::memcpy(bytes.data() + at, &value, sizeof value);
        }
        return bytes;
    }

    static QByteArray text(std::int64_t id)
    {
        return QByteArray("Clip number ") + QByteArray::number(id) +
               QByteArray(" with a line of ordinary text.");
    }

    std::vector<Representation> representations(std::int64_t id) const
    {
        std::vector<Representation> reps{{QStringLiteral("public.utf8-plain-text"), text(id)}};
        if (id % kAttachmentEvery == 0) reps.push_back({QStringLiteral("public.data"), attachment(id)});
        return reps;
    }

    std::int64_t contentBytes() const
    {
        std::int64_t total = 0;
        for (std::int64_t id = 1; id <= clips; ++id)
            total += 43 + QByteArray::number(id).size() + (id % kAttachmentEvery == 0 ? attachmentBytes : 0);
        return total;
    }

    ClipItem item(std::int64_t id) const
    {
        ClipItem clip;
        clip.id = id;
        clip.kind = ClipKind::text;
        clip.preview = QStringLiteral("Clip number %1").arg(id);
        clip.plainText = QString::fromUtf8(text(id));
        clip.contentHash = QString::number(id);
        clip.createdAt = 1'700'000'000.0 + double(id);
        clip.lastUsedAt = clip.createdAt;
        return clip;
    }

    // Puts the history into the store: most recently used is the largest id.
    void fill(InMemoryClipStore& store) const
    {
        for (std::int64_t id = 1; id <= clips; ++id)
            store.add(item(id), representations(id));
    }
};

SyntheticHistory historyFor(const benchmark::State& state)
{
    SyntheticHistory history;
    history.clips = state.range(0);
    const std::int64_t carriers = std::max<std::int64_t>(1, history.clips / kAttachmentEvery);
    history.attachmentBytes = state.range(1) * kMiB / carriers;
    return history;
}

// Temporary files of the archive go to a folder on disk, not to a memory-backed runtime folder.
struct BenchFolders {
    QTemporaryDir work;
    QTemporaryDir runtime;
    BenchFolders() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())); }
    QString archive() const { return work.filePath(QStringLiteral("History.tulvo")); }
};

void report(benchmark::State& state, const SyntheticHistory& history, double before)
{
    const double peak = bench_memory::peakKiB();
    state.counters["peak_rss_KiB"] = peak;
    state.counters["peak_growth_KiB"] = peak - before;
    state.SetBytesProcessed(state.iterations() * history.contentBytes());
}

// A store holding the whole synthetic history.
std::shared_ptr<InMemoryClipStore> filledStore(const SyntheticHistory& history)
{
    auto store = std::make_shared<InMemoryClipStore>();
    history.fill(*store);
    return store;
}

void exportHistory(benchmark::State& state, bool sealed)
{
    const SyntheticHistory history = historyFor(state);
    const std::shared_ptr<InMemoryClipStore> store = filledStore(history);
    BenchFolders folders;
    const HistoryExporter exporter(store, 500);
    const double before = bench_memory::residentKiB();
    bench_memory::resetPeak();
    for (auto _ : state) {
        const auto summary = exporter.exportTo(folders.archive(), HistoryExportFilter::all(),
                                               sealed ? std::optional(kPassword) : std::nullopt);
        if (!summary || summary->itemCount != history.clips) state.SkipWithError("export failed");
    }
    report(state, history, before);
    state.counters["archive_MiB"] = double(QFile(folders.archive()).size()) / double(kMiB);
}

void importHistory(benchmark::State& state, bool sealed)
{
    const SyntheticHistory history = historyFor(state);
    std::shared_ptr<InMemoryClipStore> source = filledStore(history);
    BenchFolders folders;
    if (!HistoryExporter(source, 500)
             .exportTo(folders.archive(), HistoryExportFilter::all(),
                       sealed ? std::optional(kPassword) : std::nullopt)) {
        state.SkipWithError("export failed");
        return;
    }
    source.reset();
    auto target = std::make_shared<InMemoryClipStore>();
    const HistoryImporter importer(target);
    const double before = bench_memory::residentKiB();
    bench_memory::resetPeak();
    for (auto _ : state) {
        const auto summary =
            importer.importFrom(folders.archive(), sealed ? std::optional(kPassword) : std::nullopt);
        if (!summary || summary->inserted != history.clips) state.SkipWithError("import failed");
    }
    report(state, history, before);
    state.counters["kept_by_store_KiB"] = double(history.contentBytes()) / 1024.0;
}

void BM_ExportPlain(benchmark::State& state)
{
    exportHistory(state, false);
}
void BM_ExportSealed(benchmark::State& state)
{
    exportHistory(state, true);
}
void BM_ImportPlain(benchmark::State& state)
{
    importHistory(state, false);
}
void BM_ImportSealed(benchmark::State& state)
{
    importHistory(state, true);
}

// A tenth of the history, then the whole: 100,000 clips with 1 GiB of attachments.
#define TULVO_ARCHIVE_SIZES                                                                                  \
    ->Args({10'000, 100})->Args({100'000, 1024})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_ExportPlain) TULVO_ARCHIVE_SIZES;
BENCHMARK(BM_ExportSealed) TULVO_ARCHIVE_SIZES;
BENCHMARK(BM_ImportPlain) TULVO_ARCHIVE_SIZES;
BENCHMARK(BM_ImportSealed) TULVO_ARCHIVE_SIZES;
#undef TULVO_ARCHIVE_SIZES

// A hostile archive: its manifest is `head`, then `fillerBytes` copies of `filler`, then `tail`,
// made while it is written, so that a small archive inflates to a manifest of any size.
bool writeHostileArchive(const QString& path, const QByteArray& head, char filler, std::int64_t fillerBytes,
                         const QByteArray& tail)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = false;
    {
        auto zip = ZipArchiveWriter::open(fd);
        const std::int64_t size = head.size() + fillerBytes + tail.size();
        const QByteArray fill(ZipArchiveWriter::bufferSize, filler);
        written = zip &&
                  zip->add(QStringLiteral("manifest.json"), size,
                           [&](std::int64_t position,
                               std::int64_t want) -> std::expected<QByteArray, ArchiveWriteError> {
                               QByteArray piece;
                               while (piece.size() < want && position < size) {
                                   const std::int64_t fillerEnd = head.size() + fillerBytes;
                                   const std::int64_t room = want - piece.size();
                                   if (position < head.size()) {
                                       const auto n = std::min<std::int64_t>(room, head.size() - position);
                                       piece.append(head.mid(position, n));
                                       position += n;
                                   } else if (position < fillerEnd) {
                                       const auto n =
                                           std::min<std::int64_t>({room, fillerEnd - position, fill.size()});
                                       piece.append(fill.constData(), n);
                                       position += n;
                                   } else {
                                       const auto n = std::min<std::int64_t>(room, size - position);
                                       piece.append(tail.mid(position - fillerEnd, n));
                                       position += n;
                                   }
                               }
                               return piece;
                           })
                      .has_value() &&
                  zip->close().has_value();
    }
    ::close(fd);
    return written;
}

// Refusing a hostile archive: how long it takes and how much memory it takes meanwhile. The
// argument is the mebibytes of filler in the manifest: under the manifest's cap (512 MB) the manifest
// is read until a cap of its content refuses it; over it, its declared size refuses it at once.
void refuseHostileManifest(benchmark::State& state, const QByteArray& head, char filler,
                           const QByteArray& tail)
{
    BenchFolders folders;
    if (!writeHostileArchive(folders.archive(), head, filler, state.range(0) * kMiB, tail)) {
        state.SkipWithError("could not write the archive");
        return;
    }
    auto target = std::make_shared<InMemoryClipStore>();
    const HistoryImporter importer(target);
    const double before = bench_memory::residentKiB();
    bench_memory::resetPeak();
    for (auto _ : state) {
        if (importer.importFrom(folders.archive(), std::nullopt))
            state.SkipWithError("the archive was accepted");
    }
    const double peak = bench_memory::peakKiB();
    state.counters["peak_growth_KiB"] = peak - before;
    state.counters["archive_KiB"] = double(QFile(folders.archive()).size()) / 1024.0;
}

// A manifest of nothing but spaces.
void BM_RefuseManifestOfSpaces(benchmark::State& state)
{
    refuseHostileManifest(state, {}, ' ', {});
}
// One item whose kind is a single string of the whole size.
void BM_RefuseManifestWithOneHugeString(benchmark::State& state)
{
    refuseHostileManifest(state, R"({"items":[{"kind":")", 'a', R"("}],"version":1})");
}
// Arrays nested inside an item as deep as the filler goes.
void BM_RefuseManifestOfNestedArrays(benchmark::State& state)
{
    refuseHostileManifest(state, R"({"items":[)", '[', {});
}
BENCHMARK(BM_RefuseManifestOfSpaces)
    ->Arg(384)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RefuseManifestWithOneHugeString)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RefuseManifestOfNestedArrays)
    ->Arg(48)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
