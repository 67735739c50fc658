// Colouring a code clip: the highlighter's work for 100,000 characters of code, on the calling
// thread and through the shared background executor (goal: under 100 ms).

#include "codehighlight/CodeHighlighter.h"
#include "core/ThreadPoolExecutor.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

using namespace tulvo;

namespace {

// Mixed C-family code cut to exactly `characters` characters.
QString codeSample(qsizetype characters)
{
    const QString block =
        QStringLiteral("#include <vector>\n"
                       "// Sums the prices of the items in the cart.\n"
                       "static double total(const std::vector<Item>& items, int limit = 0x20) {\n"
                       "    double sum = 0.0; /* running */\n"
                       "    for (const auto& item : items) { if (item.count > limit) continue; sum += "
                       "item.price * 1.5e2; }\n"
                       "    printf(\"%f items: %d\\n\", sum, items.size());\n"
                       "    return { \"key\": sum, value: 'x' }.value;\n"
                       "}\n");
    QString text;
    while (text.size() < characters)
        text += block;
    text.truncate(characters);
    return text;
}

void BM_Highlight(benchmark::State& state)
{
    const QString code = codeSample(state.range(0));
    const QFont font = CodeHighlighter::monospacedFont(13);
    for (auto _ : state) {
        auto result = CodeHighlighter::highlight(code, true, font);
        if (!result) state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * code.size());
}
BENCHMARK(BM_Highlight)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_HighlightedOnTheExecutor(benchmark::State& state)
{
    const QString code = codeSample(state.range(0));
    ThreadPoolExecutor executor;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool highlighted = false;
        CodeHighlighter::highlighted(executor, code, false, 13,
                                     [&](std::optional<CodeHighlighter::HighlightedText> result) {
                                         const std::lock_guard lock(mutex);
                                         highlighted = result.has_value();
                                         finished = true;
                                         done.notify_one();
                                     });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
        if (!highlighted) state.SkipWithError("refused");
    }
}
BENCHMARK(BM_HighlightedOnTheExecutor)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
