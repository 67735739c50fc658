// Sealing and opening a whole history archive with a password: throughput in bytes per second, one
// key derivation included per run as in real use, and the process's peak resident memory during the
// runs. The peak must stay flat whatever the file's size: both directions hold one chunk and one box.

#include "BenchMemory.h"
#include "portability/HistoryArchiveCrypto.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

using namespace tulvo;

namespace {

constexpr qsizetype kMiB = 1'048'576;
constexpr QStringView kPassword = u"correct horse battery staple";

// Writes `mebibytes` of incompressible bytes to `path`, one mebibyte at a time.
void writeSource(const QString& path, qsizetype mebibytes)
{
    std::mt19937_64 generator(42);
    QByteArray block(kMiB, Qt::Uninitialized);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (qsizetype i = 0; i < mebibytes; ++i) {
        for (qsizetype at = 0; at + 8 <= block.size(); at += 8) {
            const auto value = generator();
            std::memcpy(block.data() + at, &value, sizeof value);
        }
        file.write(block);
    }
}

void reportMemory(benchmark::State& state, double before)
{
    const double peak = bench_memory::peakKiB();
    state.counters["peak_rss_KiB"] = peak;
    state.counters["peak_growth_KiB"] = peak - before;
}

void BM_Seal(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("plain.tulvo"));
    const QString sealed = folder.filePath(QStringLiteral("sealed.tulvo"));
    writeSource(source, state.range(0));
    const double before = bench_memory::residentKiB();
    bench_memory::resetPeak();
    for (auto _ : state) {
        if (!HistoryArchiveCrypto::encrypt(source, sealed, kPassword)) state.SkipWithError("sealing failed");
    }
    reportMemory(state, before);
    state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
}
BENCHMARK(BM_Seal)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Open(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("plain.tulvo"));
    const QString sealed = folder.filePath(QStringLiteral("sealed.tulvo"));
    const QString opened = folder.filePath(QStringLiteral("opened.tulvo"));
    writeSource(source, state.range(0));
    if (!HistoryArchiveCrypto::encrypt(source, sealed, kPassword)) {
        state.SkipWithError("sealing failed");
        return;
    }
    const double before = bench_memory::residentKiB();
    bench_memory::resetPeak();
    for (auto _ : state) {
        if (!HistoryArchiveCrypto::decrypt(sealed, opened, kPassword)) state.SkipWithError("opening failed");
    }
    reportMemory(state, before);
    state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
}
BENCHMARK(BM_Open)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed cost of every seal and open: 210,000 rounds of HMAC-SHA256.
void BM_DeriveKey(benchmark::State& state)
{
    const QByteArray salt(HistoryArchiveCrypto::saltLength, 's');
    const QByteArray password = kPassword.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HistoryArchiveCrypto::deriveKey(password, salt, HistoryArchiveCrypto::iterationsWritten));
}
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond);

} // namespace
