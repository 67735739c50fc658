// The history store on a database of 100,000 clips: the operations the panel and the clipboard
// monitor run all the time, over two histories: generated clips made of a few repeated words, and
// paragraphs of real prose (the text files Debian packages ship under /usr/share/doc). Goals on a
// developer machine: first page under 2 ms, a one-term search under 40 ms, a three-term search
// under 60 ms, ingest under 2 ms (median), opening the history under 10 ms.

#include "BenchTextClip.h"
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
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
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

using tulvo::bench::textClip;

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

// Where the prose comes from, and the files taken there: text, not markup or data.
const QString kProseFolder = u"/usr/share/doc"_qs;
constexpr qint64 kLargestProseFile = 4 * 1024 * 1024;
constexpr int kShortestParagraph = 16;

bool isProseFile(const QString& name)
{
    const QString base = name.endsWith(u".gz"_qs) ? name.chopped(3) : name;
    static const QStringList prefixes = {u"copyright"_qs, u"README"_qs,  u"changelog"_qs, u"NEWS"_qs,
                                         u"TODO"_qs,      u"AUTHORS"_qs, u"THANKS"_qs,    u"CHANGES"_qs};
    return std::ranges::any_of(prefixes, [&](const QString& prefix) { return base.startsWith(prefix); }) ||
           base.endsWith(u".txt"_qs) || base.endsWith(u".md"_qs);
}

QByteArray readProseFile(const QString& path)
{
    if (!path.endsWith(u".gz"_qs)) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(kLargestProseFile) : QByteArray();
    }
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file) return {};
    QByteArray out;
    char buffer[64 * 1024];
    int read = 0;
    while (out.size() < kLargestProseFile && (read = gzread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, read);
    gzclose(file);
    return out;
}

// Distinct paragraphs of the prose files, from files taken in a fixed shuffled order.
QStringList proseParagraphs(int wanted)
{
    QStringList files;
    for (QDirIterator it(kProseFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        if (isProseFile(it.fileName()) && it.fileInfo().size() <= kLargestProseFile) files << it.filePath();
    }
    std::ranges::sort(files);
    std::shuffle(files.begin(), files.end(), std::mt19937(7));

    static const QRegularExpression blankLine(u"\\n\\s*\\n"_qs);
    QStringList paragraphs;
    QSet<QString> seen;
    for (const QString& path : files) {
        const QByteArray bytes = readProseFile(path);
        if (bytes.left(1024).contains('\0')) continue; // not text
        for (const QString& part : QString::fromUtf8(bytes).split(blankLine, Qt::SkipEmptyParts)) {
            const QString paragraph = part.trimmed();
            if (paragraph.size() < kShortestParagraph || seen.contains(paragraph)) continue;
            seen.insert(paragraph);
            paragraphs << paragraph;
            if (paragraphs.size() == wanted) return paragraphs;
        }
    }
    return paragraphs;
}

enum class Corpus { generated, prose };

// The filled database of a corpus, made once per run and copied where a benchmark changes it.
QString filledTemplate(Corpus corpus)
{
    static QTemporaryDir folders[2];
    static bool filled[2] = {false, false};
    const int index = corpus == Corpus::generated ? 0 : 1;
    if (!filled[index]) {
        Store store(folders[index].path());
        if (corpus == Corpus::generated) {
            std::mt19937 random(42);
            for (int i = 0; i < kClipCount; ++i) {
                if (!store.store->ingest(realisticClip(i, random))) std::abort();
            }
        } else {
            const QStringList paragraphs = proseParagraphs(kClipCount);
            if (paragraphs.isEmpty()) std::abort();
            for (int i = 0; i < kClipCount; ++i) {
                // Fewer paragraphs than clips: the rest repeat them with a number, as copies do.
                const QString& paragraph = paragraphs[i % paragraphs.size()];
                const QString text =
                    i < paragraphs.size() ? paragraph : paragraph + QStringLiteral(" (%1)").arg(i);
                if (!store.store->ingest(textClip(text, 1'700'000'000.0 + i * 30.0))) std::abort();
            }
        }
        filled[index] = true;
    }
    return folders[index].path();
}

Store& sharedStore(Corpus corpus = Corpus::generated)
{
    static Store generated(filledTemplate(Corpus::generated));
    if (corpus == Corpus::generated) return generated;
    static Store prose(filledTemplate(Corpus::prose));
    return prose;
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

// A long copy (about 16 KB of prose-like text), new each time.
void BM_IngestLongText(benchmark::State& state)
{
    Store& s = sharedStore();
    QString body;
    for (int i = 0; body.size() < 16 * 1024; ++i)
        body += kWords[i % kWords.size()] + (i % 11 == 10 ? u".\n"_qs : u" "_qs);
    int n = 0;
    for (auto _ : state) {
        ++n;
        auto stored = s.store->ingest(textClip(QStringLiteral("long clip %1: ").arg(n) + body, 1.85e9 + n));
        benchmark::DoNotOptimize(stored);
    }
}
BENCHMARK(BM_IngestLongText)->Unit(benchmark::kMicrosecond)->Repetitions(3);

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

void BM_Search(benchmark::State& state, Corpus corpus, const char* text)
{
    Store& s = sharedStore(corpus);
    const auto query = tulvo::SearchQueryParser::parse(QString::fromUtf8(text));
    std::size_t found = 0;
    for (auto _ : state) {
        auto page = s.store->page(query, std::nullopt, false, kPageSize, std::nullopt);
        if (!page) std::abort();
        found = page->items.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_Search, one_term, Corpus::generated, "quarterly")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, three_terms, Corpus::generated, "\"budget travel\" deploy")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_characters, Corpus::generated, "qu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, prose_one_term, Corpus::prose, "quarterly")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, prose_one_common_term, Corpus::prose, "upstream")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, prose_three_terms, Corpus::prose, "\"budget travel\" deploy")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, prose_three_common_terms, Corpus::prose, "\"free software\" foundation")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, prose_two_characters, Corpus::prose, "qu")->Unit(benchmark::kMillisecond);

void BM_ProseFirstPage(benchmark::State& state)
{
    Store& s = sharedStore(Corpus::prose);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.store->page(tulvo::SearchQuery{}, std::nullopt, false, kPageSize, std::nullopt));
}
BENCHMARK(BM_ProseFirstPage)->Unit(benchmark::kMicrosecond);

void BM_ProseIngestNewText(benchmark::State& state)
{
    Store& s = sharedStore(Corpus::prose);
    int n = 0;
    for (auto _ : state) {
        ++n;
        auto stored = s.store->ingest(
            textClip(QStringLiteral("A fresh paragraph %1, copied from a changelog of the benchmark.").arg(n),
                     1.8e9 + n));
        benchmark::DoNotOptimize(stored);
    }
}
BENCHMARK(BM_ProseIngestNewText)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The size of each filled database (pages in use, WAL included), as counters in bytes.
void BM_DatabaseSize(benchmark::State& state)
{
    double sizes[2] = {0, 0};
    for (auto _ : state) {
        for (const Corpus corpus : {Corpus::generated, Corpus::prose}) {
            auto bytes = sharedStore(corpus).pool->read<std::int64_t>(
                [](tulvo::db::Connection& connection) -> tulvo::db::Result<std::int64_t> {
                    auto row = connection.fetchOne(
                        "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
                    if (!row) return std::unexpected(row.error());
                    return (*row)->int64(0);
                });
            if (!bytes) std::abort();
            sizes[corpus == Corpus::generated ? 0 : 1] = static_cast<double>(*bytes);
        }
    }
    state.counters["generated_bytes"] = sizes[0];
    state.counters["prose_bytes"] = sizes[1];
}
BENCHMARK(BM_DatabaseSize)->Iterations(1);

void BM_CategoryPage(benchmark::State& state)
{
    Store& s = sharedStore();
    const auto images = tulvo::FilterCategory::builtinDefault(u"image")->rule;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.store->page(tulvo::SearchQuery{}, images, false, kPageSize, std::nullopt));
}
BENCHMARK(BM_CategoryPage)->Unit(benchmark::kMicrosecond);

// Opening the filled history as a launch does: the pool, then the migration run and the checks
// that follow it. Closing is not timed.
void BM_OpenHistory(benchmark::State& state)
{
    const QString path = QDir(filledTemplate(Corpus::generated)).filePath(u"Tulvo.sqlite"_qs);
    for (auto _ : state) {
        auto opened = tulvo::TulvoDatabase::makePool(path);
        if (!opened || !tulvo::Migrations::migrate(**opened)) std::abort();
        state.PauseTiming();
        opened->reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenHistory)->Unit(benchmark::kMillisecond);

// The first search after the index was found damaged: the index rebuilt from 100,000 clips, then
// the search again. Each time on a fresh copy of the filled database, its index blocks overwritten.
void BM_SearchOnDamagedIndex(benchmark::State& state)
{
    const QString source = QDir(filledTemplate(Corpus::generated)).filePath(u"Tulvo.sqlite"_qs);
    const auto query = tulvo::SearchQueryParser::parse(u"quarterly"_qs);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir copy;
        sharedStore(); // nothing writes while paused, so the main file and its WAL copy consistently
        for (const QString& suffix : {u""_qs, u"-wal"_qs}) {
            if (QFile::exists(source + suffix))
                QFile::copy(source + suffix, QDir(copy.path()).filePath(u"Tulvo.sqlite"_qs + suffix));
        }
        Store s(copy.path());
        auto damaged = s.pool->write<void>([](tulvo::db::Connection& connection) {
            return connection.execute("UPDATE clip_search_data SET block = x'0102030405' WHERE id > 10");
        });
        if (!damaged) std::abort();
        state.ResumeTiming();
        auto page = s.store->page(query, std::nullopt, false, kPageSize, std::nullopt);
        if (!page || page->items.empty()) std::abort();
    }
}
BENCHMARK(BM_SearchOnDamagedIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pruning 100,000 clips down to 2,000, each time on a fresh copy of the filled database.
void BM_PruneToLimit(benchmark::State& state)
{
    const QString source = QDir(filledTemplate(Corpus::generated)).filePath(u"Tulvo.sqlite"_qs);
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
