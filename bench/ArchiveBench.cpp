// Export and import of the whole history as an archive: throughput in bytes of clip content per
// second, plain and sealed, and the process's peak resident memory during the run. The history is
// made up on the fly by a store double (no database, nothing of it held in memory), so the peak
// measures the archive code alone; it must stay flat, not grow with the number of clips or the
// size of the attachments.
//
// Arguments: clips, then mebibytes of attachments spread evenly over every tenth clip (each such
// clip carries one incompressible payload over the inline limit); every clip also has a short text.

#include "fakes/MockClipStore.h"
#include "portability/HistoryExporter.h"
#include "portability/HistoryImporter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

using namespace tulvo;
using ::testing::_;
using ::testing::NiceMock;

namespace {

constexpr std::int64_t kMiB = 1'048'576;
constexpr std::int64_t kAttachmentEvery = 10;
const QString kPassword = QStringLiteral("correct horse battery staple");

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
    }
    return 0;
}

// A history of `clips` clips whose content is made when asked for.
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

    std::vector<Representation> representations(std::int64_t id) const
    {
        std::vector<Representation> reps{
            {QStringLiteral("public.utf8-plain-text"), QByteArray("Clip number ") + QByteArray::number(id) +
                                                           QByteArray(" with a line of ordinary text.")}};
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
        clip.contentHash = QString::number(id);
        clip.createdAt = 1'700'000'000.0 + double(id);
        clip.lastUsedAt = clip.createdAt;
        return clip;
    }

    // Serves the history to an exporter: most recently used (largest id) first, page by page.
    void serve(NiceMock<MockClipStore>& store) const
    {
        ON_CALL(store, count(_)).WillByDefault([this](const auto&) {
            return StoreResult<std::int64_t>(clips);
        });
        ON_CALL(store, page(_, _, _, _, _))
            .WillByDefault([this](const auto&, const auto&, bool, int limit,
                                  const std::optional<ClipPage::Cursor>& after) {
                ClipPage page;
                std::int64_t id = after ? after->id - 1 : clips;
                for (; id >= 1 && std::ssize(page.items) < limit; --id)
                    page.items.push_back(item(id));
                if (std::ssize(page.items) == limit && limit > 0)
                    page.next = ClipPage::Cursor{page.items.back().lastUsedAt, page.items.back().id, 0};
                return StoreResult<ClipPage>(std::move(page));
            });
        ON_CALL(store, representations(_)).WillByDefault([this](std::int64_t id) {
            return StoreResult<std::vector<Representation>>(representations(id));
        });
        ON_CALL(store, plainText(_, _)).WillByDefault([](std::int64_t id, std::int64_t) {
            return StoreResult<std::optional<PlainTextPreview>>(
                PlainTextPreview{QStringLiteral("Clip number %1").arg(id), false, 0});
        });
    }
};

// Accepts every imported clip without keeping it.
void acceptImports(NiceMock<MockClipStore>& store)
{
    ON_CALL(store, importHistory(_, _, _, _, _))
        .WillByDefault(
            [id = std::int64_t{0}](const CapturedClip&, TimePoint, TimePoint, bool, const auto&) mutable {
                ClipItem clip;
                clip.id = ++id;
                return StoreResult<ImportOutcome>(ImportOutcome::inserted(std::move(clip)));
            });
}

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
    const double peak = statusKiB("VmHWM");
    state.counters["peak_rss_KiB"] = peak;
    state.counters["peak_growth_KiB"] = peak - before;
    state.SetBytesProcessed(state.iterations() * history.contentBytes());
}

void exportHistory(benchmark::State& state, bool sealed)
{
    const SyntheticHistory history = historyFor(state);
    auto store = std::make_shared<NiceMock<MockClipStore>>();
    history.serve(*store);
    BenchFolders folders;
    const HistoryExporter exporter(store, 500);
    const double before = statusKiB("VmRSS");
    resetPeakMemory();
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
    auto source = std::make_shared<NiceMock<MockClipStore>>();
    history.serve(*source);
    BenchFolders folders;
    if (!HistoryExporter(source, 500)
             .exportTo(folders.archive(), HistoryExportFilter::all(),
                       sealed ? std::optional(kPassword) : std::nullopt)) {
        state.SkipWithError("export failed");
        return;
    }
    source.reset();
    auto target = std::make_shared<NiceMock<MockClipStore>>();
    acceptImports(*target);
    const HistoryImporter importer(target);
    const double before = statusKiB("VmRSS");
    resetPeakMemory();
    for (auto _ : state) {
        const auto summary =
            importer.importFrom(folders.archive(), sealed ? std::optional(kPassword) : std::nullopt);
        if (!summary || summary->inserted != history.clips) state.SkipWithError("import failed");
    }
    report(state, history, before);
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

} // namespace
