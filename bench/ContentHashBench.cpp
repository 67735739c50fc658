// The work done on every copy: identifying the content and deriving its one-line title.

#include "core/ContentHash.h"
#include "core/TitleHeuristic.h"

#include <benchmark/benchmark.h>

using namespace tulvo;

namespace {

QString multiLineText(qsizetype lines)
{
    QString text;
    for (qsizetype i = 0; i < lines; ++i) {
        text += QStringLiteral("  line %1:\tsome caf\u00e9 text with   spaces and tabs\r\n").arg(i);
    }
    return text;
}

void BM_TextDataLarge(benchmark::State& state)
{
    const QByteArray data = multiLineText(state.range(0)).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(ContentHash::textData(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_TextDataLarge)->Arg(200)->Arg(100'000);

void BM_TextDecodedAndNormalised(benchmark::State& state)
{
    const QString text = multiLineText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ContentHash::text(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_TextDecodedAndNormalised)->Arg(200)->Arg(100'000);

void BM_RepresentationsLarge(benchmark::State& state)
{
    const std::vector<Representation> reps{
        {QStringLiteral("public.utf8-plain-text"), multiLineText(state.range(0)).toUtf8()},
        {QStringLiteral("public.html"), QByteArray(state.range(0) * 40, 'h')},
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(ContentHash::representations(reps));
}
BENCHMARK(BM_RepresentationsLarge)->Arg(100'000);

void BM_TitleOfLongText(benchmark::State& state)
{
    const QString text = multiLineText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TitleHeuristic::title(text));
}
BENCHMARK(BM_TitleOfLongText)->Arg(10)->Arg(100'000);

void BM_TitleOfOneLongLine(benchmark::State& state)
{
    const QString text(state.range(0), u'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(TitleHeuristic::title(text));
}
BENCHMARK(BM_TitleOfOneLongLine)->Arg(1'000'000);

} // namespace
