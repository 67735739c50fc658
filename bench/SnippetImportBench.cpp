// Importing a snippet export file into a real history: entries a second and the process's peak
// resident memory, for ordinary files of many small snippets and for hostile ones (arrays nested as
// deep as a file under the size cap allows; more entries than a snippet library holds).

#include "BenchMemory.h"
#include "core/Clock.h"
#include "panel/SnippetFileImport.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace tulvo;

namespace {

// A history over its own database folder.
struct History {
    QTemporaryDir folder;
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<ClipStoreSQLite> store;

    History()
    {
        auto opened = TulvoDatabase::makePool(folder.filePath(QStringLiteral("Tulvo.sqlite")));
        if (!opened || !Migrations::migrate(**opened)) {
            std::fprintf(stderr, "cannot open the benchmark database\n");
            std::abort();
        }
        pool = *opened;
        QDir(folder.path()).mkpath(QStringLiteral("thumbs"));
        auto attachments = AttachmentStore::open(folder.filePath(QStringLiteral("attachments")));
        if (!attachments) std::abort();
        store = std::make_shared<ClipStoreSQLite>(pool, std::make_shared<SystemClock>(),
                                                  folder.filePath(QStringLiteral("thumbs")), *attachments);
    }
};

// A snippet file of `count` short snippets; every tenth has a live abbreviation, every hundredth a
// folder (five folders in all).
QByteArray snippetFile(std::int64_t count)
{
    QByteArray bytes = "{\"snippets\": [\n";
    for (std::int64_t i = 0; i < count; ++i) {
        if (i > 0) bytes += ",\n";
        bytes += "{\"text\": \"Snippet number " + QByteArray::number(i) + "\"";
        if (i % 10 == 0)
            bytes += ", \"abbreviation\": \";s" + QByteArray::number(i) + "\", \"expansionEnabled\": true";
        if (i % 100 == 0) bytes += ", \"folder\": \"Folder " + QByteArray::number(i % 5) + "\"";
        bytes += "}";
    }
    bytes += "\n], \"version\": 2}\n";
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The import as the panel runs it; -1 when the file is refused.
std::int64_t importFile(const QString& path, ClipStore& store, TimePoint now)
{
    return SnippetFileImport::importFile(path, store, now).value_or(-1);
}

void BM_ImportSnippetFile(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("Snippets.json"));
    if (!writeFile(path, snippetFile(count))) {
        state.SkipWithError("could not write the file");
        return;
    }
    const double before = bench_memory::residentKiB();
    bench_memory::resetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        History history;
        state.ResumeTiming();
        if (importFile(path, *history.store, 1'700'000'000.0) != count) state.SkipWithError("import failed");
    }
    state.counters["peak_growth_KiB"] = bench_memory::peakKiB() - before;
    state.counters["entries_per_s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportSnippetFile)
    ->Arg(2'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Imports `bytes` as a snippet file, which must be refused, and reports the peak memory growth.
void measureRefusal(benchmark::State& state, const QByteArray& bytes)
{
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("Snippets.json"));
    if (!writeFile(path, bytes)) {
        state.SkipWithError("could not write the file");
        return;
    }
    History history;
    const double before = bench_memory::residentKiB();
    bench_memory::resetPeak();
    for (auto _ : state) {
        if (importFile(path, *history.store, 1'700'000'000.0) >= 0)
            state.SkipWithError("the file was accepted");
    }
    state.counters["peak_growth_KiB"] = bench_memory::peakKiB() - before;
}

// A file of `megabytes` that opens an array inside an unknown key of the first entry and never
// closes it, nested as deep as the size allows.
void BM_RefuseSnippetFileOfNestedArrays(benchmark::State& state)
{
    measureRefusal(state, "{\"snippets\": [{\"text\": \"a\", \"extra\": " +
                              QByteArray(state.range(0) * 1'000'000, '['));
}
BENCHMARK(BM_RefuseSnippetFileOfNestedArrays)
    ->Arg(48)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A file of a million entries, over the entry cap: refused having stored nothing.
void BM_RefuseSnippetFileOfAMillionEntries(benchmark::State& state)
{
    measureRefusal(state, snippetFile(state.range(0)));
}
BENCHMARK(BM_RefuseSnippetFileOfAMillionEntries)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
