// Cost of one keystroke through the text-expansion matcher, which sees every key typed anywhere.

#include "core/TextExpansion.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tulvo;

std::vector<TextExpansionTrigger> triggers(int count, bool sameLastCharacter)
{
    std::vector<TextExpansionTrigger> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Distinct abbreviations of realistic length; optionally all ending alike, the slow case.
        QString abbreviation = QStringLiteral("snip%1").arg(i);
        if (sameLastCharacter) abbreviation += u'x';
        result.push_back({i + 1, abbreviation});
    }
    return result;
}

void feedKeystrokes(benchmark::State& state, bool caseSensitive, bool sameLastCharacter)
{
    TextExpansionMatcher matcher(TextExpansionConfig(true, QStringLiteral(";"), caseSensitive),
                                 triggers(static_cast<int>(state.range(0)), sameLastCharacter));
    // Ordinary prose with the occasional prefix: the matcher never fires, so every token is checked.
    const QString typed = QStringLiteral("The quick brown fox; jumps over the lazy dog x;snipx again. ");
    std::vector<QString> keys;
    for (const QChar c : typed)
        keys.emplace_back(c);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.feed(keys[next]));
        next = (next + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FeedCaseInsensitive(benchmark::State& state)
{
    feedKeystrokes(state, false, false);
}
void BM_FeedCaseSensitive(benchmark::State& state)
{
    feedKeystrokes(state, true, false);
}
void BM_FeedAllEndingAlike(benchmark::State& state)
{
    feedKeystrokes(state, false, true);
}

void BM_Update(benchmark::State& state)
{
    const auto list = triggers(static_cast<int>(state.range(0)), false);
    TextExpansionMatcher matcher(TextExpansionConfig(true, QStringLiteral(";"), false), {});
    for (auto _ : state)
        matcher.update(TextExpansionConfig(true, QStringLiteral(";"), false), list);
}

} // namespace

BENCHMARK(BM_FeedCaseInsensitive)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_FeedCaseSensitive)->Arg(10)->Arg(1000);
BENCHMARK(BM_FeedAllEndingAlike)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Update)->Arg(100)->Arg(1000);
