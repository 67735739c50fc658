// The history store on a database of 100,000 clips: the operations the panel and the clipboard
// monitor run all the time. Goals on a developer machine: first page under 2 ms, a one-term search
// under 40 ms, ingest under 1 ms (median).

#include "core/Clock.h"
#include "core/ContentHash.h"
#include "core/FilterCategory.h"
#include "core/SearchQuery.h"
#include "core/UTI.h"
#include "storage/AttachmentStore.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

constexpr int kClipCount = 100'000;
constexpr int kPageSize = 200;

const QStringList kWords = {u"invoice"_qs, u"meeting"_qs, u"release"_qs,  u"kernel"_qs,    u"budget"_qs,
                            u"travel"_qs,  u"deploy"_qs,  u"review"_qs,   u"quarterly"_qs, u"notes"_qs,
                            u"server"_qs,  u"design"_qs,  u"customer"_qs, u"report"_qs,    u"schedule"_qs};

// A store over its own database folder.
struct Store {
    QString folder;
    std::shared_ptr<tulvo::db::Pool> pool;
    std::unique_ptr<tulvo::ClipStoreSQLite> store;

    explicit Store(const QString& path) : folder(path)
    {
        auto opened = tulvo::TulvoDatabase::makePool(QDir(folder).filePath(u"Tulvo.sqlite"_qs));
        if (!opened || !tulvo::Migrations::migrate(**opened)) {
            std::fprintf(stderr, "cannot open the benchmark database\n");
            std::abort();
        }
        pool = *opened;
        QDir(folder).mkpath(u"thumbs"_qs);
        auto attachments = tulvo::AttachmentStore::open(QDir(folder).filePath(u"attachments"_qs));
        if (!attachments) std::abort();
        store = std::make_unique<tulvo::ClipStoreSQLite>(pool, std::make_shared<tulvo::SystemClock>(),
                                                         QDir(folder).filePath(u"thumbs"_qs), *attachments);
    }
};

tulvo::CapturedClip textClip(const QString& text, tulvo::TimePoint at)
{
    tulvo::CapturedClip clip;
    clip.kind = tulvo::ClipKind::text;
    clip.representations.push_back({tulvo::UTI::plainText, text.toUtf8()});
    clip.plainText = text;
    clip.preview = text.left(200);
    clip.contentHash = tulvo::ContentHash::text(text);
    clip.totalBytes = clip.representations.front().byteSize();
    clip.capturedAt = at;
    return clip;
}

tulvo::CapturedClip imageClip(int i, tulvo::TimePoint at)
{
    tulvo::CapturedClip clip;
    clip.kind = tulvo::ClipKind::image;
    QByteArray png(40'000 + (i % 7) * 1000, static_cast<char>(i)); // goes to the attachment store
    png.prepend(QByteArray::number(i));
    clip.representations.push_back({tulvo::UTI::png, png});
    clip.preview = u"Image"_qs;
    clip.contentHash = tulvo::ContentHash::image(png);
    clip.totalBytes = png.size();
    clip.capturedAt = at;
    return clip;
}

// Mixed history: mostly texts of varied length, some images with attachment files, some links.
tulvo::CapturedClip realisticClip(int i, std::mt19937& random)
{
    const tulvo::TimePoint at = 1'700'000'000.0 + i * 30.0;
    if (i % 20 == 0) return imageClip(i, at);
    std::uniform_int_distribution<int> wordCount(3, i % 10 == 1 ? 2000 : 60);
    std::uniform_int_distribution<int> word(0, static_cast<int>(kWords.size()) - 1);
    QString text = QStringLiteral("#%1 ").arg(i);
    for (int n = wordCount(random); n > 0; --n)
        text += kWords[word(random)] + u' ';
    if (i % 13 == 0) text = QStringLiteral("https://example.com/%1/%2").arg(kWords[word(random)]).arg(i);
    auto clip = textClip(text, at);
    if (i % 13 == 0) clip.kind = tulvo::ClipKind::link;
    return clip;
}

// The filled database, made once per run and copied where a benchmark changes it.
const QString& filledTemplate()
{
    static QTemporaryDir folder;
    static const bool filled = [] {
        Store store(folder.path());
        std::mt19937 random(42);
        for (int i = 0; i < kClipCount; ++i) {
            if (!store.store->ingest(realisticClip(i, random))) std::abort();
        }
        return true;
    }();
    (void)filled;
    static const QString path = folder.path();
    return path;
}

Store& sharedStore()
{
    static Store store(filledTemplate());
    return store;
}

void BM_IngestNewText(benchmark::State& state)
{
    Store& s = sharedStore();
    int n = 0;
    for (auto _ : state) {
        ++n;
        auto stored =
            s.store->ingest(textClip(QStringLiteral("fresh clip %1 for the benchmark").arg(n), 1.8e9 + n));
        benchmark::DoNotOptimize(stored);
    }
}
// Repetitions report the median beside the mean.
BENCHMARK(BM_IngestNewText)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_IngestRepeatedClip(benchmark::State& state)
{
    Store& s = sharedStore();
    const auto clip = textClip(u"the same clip copied again and again"_qs, 1.9e9);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.store->ingest(clip));
}
BENCHMARK(BM_IngestRepeatedClip)->Unit(benchmark::kMicrosecond);

void BM_FirstPage(benchmark::State& state)
{
    Store& s = sharedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.store->page(tulvo::SearchQuery{}, std::nullopt, false, kPageSize, std::nullopt));
}
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMicrosecond);

void BM_NextPageByCursor(benchmark::State& state)
{
    Store& s = sharedStore();
    auto first = s.store->page(tulvo::SearchQuery{}, std::nullopt, false, kPageSize, std::nullopt);
    if (!first || !first->next) std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.store->page(tulvo::SearchQuery{}, std::nullopt, false, kPageSize, first->next));
}
BENCHMARK(BM_NextPageByCursor)->Unit(benchmark::kMicrosecond);

void BM_Search(benchmark::State& state, const char* text)
{
    Store& s = sharedStore();
    const auto query = tulvo::SearchQueryParser::parse(QString::fromUtf8(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.store->page(query, std::nullopt, false, kPageSize, std::nullopt));
}
BENCHMARK_CAPTURE(BM_Search, one_term, "quarterly")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, three_terms, "\"budget travel\" deploy")->Unit(benchmark::kMillisecond);

void BM_CategoryPage(benchmark::State& state)
{
    Store& s = sharedStore();
    const auto images = tulvo::FilterCategory::builtinDefault(u"image")->rule;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.store->page(tulvo::SearchQuery{}, images, false, kPageSize, std::nullopt));
}
BENCHMARK(BM_CategoryPage)->Unit(benchmark::kMicrosecond);

// Pruning 100,000 clips down to 2,000, each time on a fresh copy of the filled database.
void BM_PruneToLimit(benchmark::State& state)
{
    const QString source = QDir(filledTemplate()).filePath(u"Tulvo.sqlite"_qs);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir copy;
        sharedStore(); // nothing writes while paused, so the main file and its WAL copy consistently
        for (const QString& suffix : {u""_qs, u"-wal"_qs}) {
            if (QFile::exists(source + suffix))
                QFile::copy(source + suffix, QDir(copy.path()).filePath(u"Tulvo.sqlite"_qs + suffix));
        }
        Store s(copy.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.store->pruneHistory(
            tulvo::RetentionPolicy{tulvo::RetentionPolicy::Count::n2000, tulvo::RetentionPolicy::Age::forever,
                                   tulvo::RetentionPolicy::kDefaultAttachmentByteCap}));
    }
}
BENCHMARK(BM_PruneToLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
