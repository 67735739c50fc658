// History sync through a real PostgreSQL server of the benchmark's own (a private cluster on a Unix
// socket, set up by scripts/sync-server-setup), with the real engine, clock and executor:
// - a copy on computer A until it is in computer B's history, over 20 copies a second apart.
//   Goal: the send delay (SyncScheduler::kSendDebounceSeconds) + at most 300 ms at p90;
// - the first sync of 10,000 text clips onto a new computer: time until all are in its history, and
//   its peak resident memory;
// - the first sync of 100 MB of pictures (40 originals of 2.5 MB) onto a new computer: time until
//   every picture is in its history, then until every original is stored there, and the peak
//   resident memory.
//
// Needs Debian's postgresql-15. Run the Release build with the tests' helpers:
//     cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/bench --target bench_SyncBench && build/bench/bench/bench_SyncBench

#include "BenchMemory.h"

#include "core/Clock.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/PostgresChangeWaiting.h"
#include "fakes/PrivatePostgresCluster.h"
#include "platform/postgres/PostgresCloudDatabase.h"
#include "storage/StoreFixture.h"
#include "sync/AssetsOnDemand.h"
#include "sync/CloudSyncEngine.h"
#include "sync/SyncScheduler.h"
#include "sync/SyncStoreAdapters.h"
#include "syncdata/SyncKey.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace tulvo;
using tulvo::testing::PrivatePostgresCluster;
namespace fixtures = tulvo::testing;
using Steady = std::chrono::steady_clock;

constexpr const char* kPassword = "bench-password";
constexpr const char* kTemplate = "tulvo_bench_template";
const QString kKeyAccount = QStringLiteral("bench@postgres/tulvo#key");

constexpr int kLatencyCopies = 20;
constexpr auto kBetweenCopies = std::chrono::seconds(1);
constexpr int kManyClips = 10'000;
constexpr int kPictures = 40;
constexpr int kPictureSide = 912; // noise PNG of about 2.5 MB
// Longer than any of these waits takes on a busy machine: past it the run is stuck.
constexpr auto kStuck = std::chrono::minutes(10);

double secondsSince(Steady::time_point start)
{
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// Polls `done` every `step` until it holds; false when the run is stuck.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds step = std::chrono::milliseconds(20))
{
    const auto deadline = Steady::now() + kStuck;
    while (Steady::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(step);
    }
    return false;
}

// The private server, started on first use and stopped when the program ends; its template database
// holds the sync schema and the account "alice".
struct Server {
    std::unique_ptr<PrivatePostgresCluster> cluster;
    std::optional<QString> error;
    int databases = 0;

    static Server& instance()
    {
        static Server server = [] {
            Server made;
            if (auto missing = PrivatePostgresCluster::unavailableReason()) {
                made.error = *missing;
                return made;
            }
            auto started = PrivatePostgresCluster::start();
            if (!started) {
                made.error = started.error();
                return made;
            }
            made.cluster = std::move(*started);
            if (auto created = made.cluster->sql(QStringLiteral("postgres"),
                                                 QByteArray("CREATE DATABASE ") + kTemplate + ";");
                !created) {
                made.error = created.error();
                return made;
            }
            const QString script = QStringLiteral(TULVO_SOURCE_DIR "/scripts/sync-server-setup");
            const QStringList database{QStringLiteral("-d"), QLatin1String(kTemplate)};
            fixtures::CommandRun setup = made.cluster->runAsServerUser(script, database);
            fixtures::CommandRun account = made.cluster->runAsServerUser(
                script, database + QStringList{QStringLiteral("add-account"), QStringLiteral("alice")},
                QByteArray(kPassword) + "\n");
            for (const fixtures::CommandRun* run : {&setup, &account})
                if (!run->finished || run->exitCode != 0)
                    made.error = QStringLiteral("the setup script failed: ") + QString::fromUtf8(run->output);
            return made;
        }();
        return server;
    }

    // A new database copied from the template, or why not.
    std::expected<PostgresConnectionSettings, QString> freshDatabase()
    {
        if (error) return std::unexpected(*error);
        const QString name = QStringLiteral("bench_%1").arg(++databases);
        if (auto made =
                cluster->sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2;")
                                                             .arg(name, QLatin1String(kTemplate))
                                                             .toUtf8());
            !made)
            return std::unexpected(made.error());
        PostgresConnectionSettings settings;
        settings.host = cluster->socketFolder();
        settings.port = cluster->port();
        settings.database = name;
        settings.user = QStringLiteral("alice");
        settings.password = QString::fromLatin1(kPassword);
        return settings;
    }
};

// One computer: its own history in a folder of its own, the account's key in its keyring, and its
// engine on the shared clock and executor, connected to the server with a listening connection.
class Computer {
public:
    Computer(const QString& name, const SyncKey& key, const PostgresConnectionSettings& server,
             std::shared_ptr<SystemClock> clock, ThreadPoolExecutor& executor)
    {
        auto pool = TulvoDatabase::makePool(QDir(m_folder.path()).filePath(QStringLiteral("Tulvo.sqlite")));
        if (!pool || !Migrations::migrate(**pool)) std::abort();
        auto attachments =
            AttachmentStore::open(QDir(m_folder.path()).filePath(QStringLiteral("attachments")));
        if (!attachments) std::abort();
        const QString thumbs = QDir(m_folder.path()).filePath(QStringLiteral("thumbs"));
        QDir().mkpath(thumbs);
        store = std::make_unique<ClipStoreSQLite>(*pool, clock, thumbs, *attachments);
        m_folders = std::make_unique<StoreSnippetFolderSync>(*store);
        m_changes = std::make_unique<StoreSyncChangeSource>(*store);
        const auto bytes = key.bytes();
        const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        (void)m_secrets->write(kKeyAccount, QString::fromLatin1(raw.toBase64()));
        engine = std::make_unique<CloudSyncEngine>(CloudSyncEngine::Deps{
            .store = *store,
            .snippetFolders = *m_folders,
            .storeChanges = *m_changes,
            .connect = [server]() -> std::optional<SyncCloudConnection> {
                SyncCloudConnection connection;
                connection.database = std::make_unique<PostgresCloudDatabase>(server);
                auto listening = std::make_unique<PostgresCloudDatabase>(server);
                (void)listening->connect();
                connection.changes = std::make_unique<PostgresChangeWaiting>(std::move(listening));
                connection.keyAccount = kKeyAccount;
                return connection;
            },
            .secrets = m_secrets,
            .clock = clock,
            .network = nullptr,
            .executor = executor,
            .deviceName = name,
            .appVersion = QStringLiteral("bench"),
        });
    }
    ~Computer()
    {
        engine.reset();
        store.reset();
    }

    // Starts sync; false when it does not run.
    bool start()
    {
        engine->start();
        return waitFor([&] { return engine->status().state == SyncEngine::State::running; }) ||
               engine->status().state == SyncEngine::State::running;
    }
    std::string lastError() const { return engine->status().lastError.value_or(QString()).toStdString(); }

    std::int64_t clipCount() const
    {
        const auto counts = store->syncCounts();
        return counts ? counts->total : -1;
    }

    std::unique_ptr<ClipStoreSQLite> store;
    std::unique_ptr<CloudSyncEngine> engine;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<StoreSnippetFolderSync> m_folders;
    std::unique_ptr<StoreSyncChangeSource> m_changes;
    std::shared_ptr<FakeSecretStore> m_secrets = std::make_shared<FakeSecretStore>();
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // The nearest rank: the smallest value with at least `fraction` of them at or below it.
    const double rank = std::ceil(fraction * double(values.size()));
    const std::size_t index = rank < 1 ? 0 : std::size_t(rank) - 1;
    return values[std::min(index, values.size() - 1)];
}

// Starts a memory window for the new computer alone: what the computer that sent the history freed goes
// back to the system first, so it neither counts nor leaves room that hides the new one's growth.
double startMemoryWindow()
{
    ::malloc_trim(0);
    bench_memory::resetPeak();
    return bench_memory::residentKiB();
}

struct Setup {
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    ThreadPoolExecutor executor;
    SyncKey key = SyncKey::generate();
    PostgresConnectionSettings server;
};

// A fresh database with the account, or the benchmark skipped with the reason.
std::unique_ptr<Setup> setUp(benchmark::State& state)
{
    auto database = Server::instance().freshDatabase();
    if (!database) {
        state.SkipWithError(database.error().toStdString().c_str());
        return nullptr;
    }
    auto setup = std::make_unique<Setup>();
    setup->server = *database;
    return setup;
}

void copyOnAVisibleOnB(benchmark::State& state)
{
    auto setup = setUp(state);
    if (!setup) return;
    Computer a(QStringLiteral("A"), setup->key, setup->server, setup->clock, setup->executor);
    Computer b(QStringLiteral("B"), setup->key, setup->server, setup->clock, setup->executor);
    if (!a.start() || !b.start()) {
        state.SkipWithError(("sync did not start: " + a.lastError() + b.lastError()).c_str());
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        double total = 0;
        for (int copy = 0; copy < kLatencyCopies; ++copy) {
            const QString text = QStringLiteral("copy %1 of the latency run").arg(copy);
            const auto copied = Steady::now();
            if (!a.store->ingest(fixtures::ClipBuilder::text(text).capturedAt(setup->clock->now()))) {
                state.SkipWithError("the copy was not stored");
                return;
            }
            const bool arrived = waitFor(
                [&] {
                    auto page = b.store->page(SearchQuery{}, std::nullopt, false, 3, std::nullopt);
                    return page && std::any_of(page->items.begin(), page->items.end(),
                                               [&](const ClipItem& item) { return item.preview == text; });
                },
                std::chrono::milliseconds(2));
            if (!arrived) {
                state.SkipWithError(("the copy never arrived: " + a.lastError() + b.lastError()).c_str());
                return;
            }
            latencies.push_back(secondsSince(copied) * 1000);
            total += latencies.back() / 1000;
            // A hears of its own write too and fetches it back; a copy made meanwhile would go out
            // with that round, sooner than a copy made on its own.
            std::this_thread::sleep_for(kBetweenCopies);
        }
        state.SetIterationTime(total);
    }
    state.counters["min_ms"] = percentile(latencies, 0.0);
    state.counters["p50_ms"] = percentile(latencies, 0.5);
    state.counters["p90_ms"] = percentile(latencies, 0.9);
    state.counters["max_ms"] = percentile(latencies, 1.0);
    state.counters["goal_p90_ms"] = SyncScheduler::kSendDebounceSeconds * 1000 + 300;
}
BENCHMARK(copyOnAVisibleOnB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sends what `a` holds and waits until nothing of it waits any more; false when that did not happen.
bool sendEverything(
    Computer& a, const std::function<bool()>& alsoDone = [] { return true; })
{
    if (!a.start()) return false;
    return waitFor([&] { return a.store->pendingSyncCount().value_or(-1) == 0 && alsoDone(); },
                   std::chrono::milliseconds(100));
}

void firstSyncOf10000Clips(benchmark::State& state)
{
    auto setup = setUp(state);
    if (!setup) return;
    {
        Computer a(QStringLiteral("A"), setup->key, setup->server, setup->clock, setup->executor);
        for (int i = 0; i < kManyClips; ++i) {
            const QString text =
                QStringLiteral("clip %1: a line of text as people copy it, a sentence or two long").arg(i);
            if (!a.store->ingest(
                    fixtures::ClipBuilder::text(text).capturedAt(setup->clock->now() - kManyClips + i))) {
                state.SkipWithError("a clip was not stored");
                return;
            }
        }
        if (!sendEverything(a)) {
            state.SkipWithError(("the clips did not go up: " + a.lastError()).c_str());
            return;
        }
    }
    double seconds = 0, peakMB = 0, growthMB = 0;
    for (auto _ : state) {
        const double before = startMemoryWindow();
        const auto started = Steady::now();
        Computer b(QStringLiteral("New"), setup->key, setup->server, setup->clock, setup->executor);
        if (!b.start() || !waitFor([&] { return b.clipCount() >= kManyClips; })) {
            state.SkipWithError(("the first sync did not finish: " + b.lastError()).c_str());
            return;
        }
        seconds = secondsSince(started);
        peakMB = bench_memory::peakKiB() / 1024;
        growthMB = (bench_memory::peakKiB() - before) / 1024;
        state.SetIterationTime(seconds);
    }
    state.counters["clips_per_s"] = kManyClips / seconds;
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["rss_growth_MB"] = growthMB;
}
BENCHMARK(firstSyncOf10000Clips)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A square PNG of noise: it hardly compresses, so its size follows its side.
QByteArray noisePicture(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void firstSyncOf100MBOfPictures(benchmark::State& state)
{
    auto setup = setUp(state);
    if (!setup) return;
    std::int64_t bytes = 0;
    {
        Computer a(QStringLiteral("A"), setup->key, setup->server, setup->clock, setup->executor);
        for (int i = 0; i < kPictures; ++i) {
            const QByteArray png = noisePicture(kPictureSide, quint32(i + 1));
            bytes += png.size();
            if (!a.store->ingest(fixtures::ClipBuilder::data(UTI::png, png, ClipKind::image)
                                     .capturedAt(setup->clock->now() - kPictures + i))) {
                state.SkipWithError("a picture was not stored");
                return;
            }
        }
        const bool sent = sendEverything(a, [&] {
            const auto waiting = a.store->pendingAssetUploads(1, AssetsOnDemand::kUnlimitedBytes);
            return waiting && waiting->empty();
        });
        if (!sent) {
            state.SkipWithError(("the pictures did not go up: " + a.lastError()).c_str());
            return;
        }
    }
    double historySeconds = 0, originalsSeconds = 0, peakMB = 0, growthMB = 0;
    for (auto _ : state) {
        const double before = startMemoryWindow();
        const auto started = Steady::now();
        Computer b(QStringLiteral("New"), setup->key, setup->server, setup->clock, setup->executor);
        if (!b.start() || !waitFor([&] { return b.clipCount() >= kPictures; })) {
            state.SkipWithError(("the first sync did not finish: " + b.lastError()).c_str());
            return;
        }
        historySeconds = secondsSince(started);
        // Then every original, as the user opens each picture (the prefetch takes some meanwhile).
        auto page = b.store->page(SearchQuery{}, std::nullopt, false, kPictures, std::nullopt);
        if (!page) {
            state.SkipWithError("the history cannot be read");
            return;
        }
        for (const ClipItem& item : page->items) {
            std::promise<bool> stored;
            b.engine->downloadAssetForItem(
                item.id, [](double) {}, [&](bool ok) { stored.set_value(ok); });
            if (!stored.get_future().get()) {
                state.SkipWithError(("an original did not come: " + b.lastError()).c_str());
                return;
            }
        }
        originalsSeconds = secondsSince(started);
        std::int64_t stored = 0;
        for (const ClipItem& item : page->items)
            for (const Representation& representation :
                 b.store->representations(item.id).value_or(std::vector<Representation>()))
                stored += representation.byteSize();
        if (page->items.size() != std::size_t(kPictures) || stored != bytes) {
            state.SkipWithError("the originals stored are not the pictures sent");
            return;
        }
        peakMB = bench_memory::peakKiB() / 1024;
        growthMB = (bench_memory::peakKiB() - before) / 1024;
        state.SetIterationTime(originalsSeconds);
    }
    state.counters["pictures_MB"] = double(bytes) / 1e6;
    state.counters["history_s"] = historySeconds;
    state.counters["originals_s"] = originalsSeconds;
    state.counters["MB_per_s"] = double(bytes) / 1e6 / originalsSeconds;
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["rss_growth_MB"] = growthMB;
}
BENCHMARK(firstSyncOf100MBOfPictures)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
