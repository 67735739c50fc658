// Sealing and opening a whole history archive with a password: throughput in bytes per second, one
// key derivation included per run as in real use, and the process's peak resident memory during the
// runs. The peak must stay flat whatever the file's size: both directions hold one chunk and one box.

#include "portability/ArchiveEncryption.h"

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

// Starts a new peak-memory window (Linux: writing 5 to clear_refs resets VmHWM to the current RSS).
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident set since the last reset, in kibibytes.
double peakMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
}

double residentMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
}

void reportMemory(benchmark::State& state, double before)
{
    const double peak = peakMemoryKiB();
    state.counters["peak_rss_KiB"] = peak;
    state.counters["peak_growth_KiB"] = peak - before;
}

void BM_Seal(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("plain.tulvo"));
    const QString sealed = folder.filePath(QStringLiteral("sealed.tulvo"));
    writeSource(source, state.range(0));
    const double before = residentMemoryKiB();
    resetPeakMemory();
    for (auto _ : state) {
        if (!ArchiveEncryption::seal(source, sealed, kPassword)) state.SkipWithError("sealing failed");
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
    if (!ArchiveEncryption::seal(source, sealed, kPassword)) {
        state.SkipWithError("sealing failed");
        return;
    }
    const double before = residentMemoryKiB();
    resetPeakMemory();
    for (auto _ : state) {
        if (!ArchiveEncryption::open(sealed, opened, kPassword)) state.SkipWithError("opening failed");
    }
    reportMemory(state, before);
    state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
}
BENCHMARK(BM_Open)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed cost of every seal and open: 210,000 rounds of HMAC-SHA256.
void BM_DeriveKey(benchmark::State& state)
{
    const QByteArray salt(ArchiveEncryption::saltLength, 's');
    const QByteArray password = kPassword.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ArchiveEncryption::deriveKey(password, salt, ArchiveEncryption::iterationsWritten));
}
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond);

} // namespace
