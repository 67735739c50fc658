// The translation cache answers a repeated translation (reopening a card, switching back to an engine)
// at once: a look-up in a full cache, and a store that evicts, with texts from a word to a page.

#include "translation/TranslationService.h"

#include <benchmark/benchmark.h>

using namespace tulvo;

namespace {

TranslationCache::Key keyOf(int n, qsizetype length)
{
    QString text = QString::number(n) + u' ';
    while (text.size() < length)
        text += u"some words of a page "_qs;
    return {u"engine"_qs, u"en"_qs, u"de"_qs, text};
}

void BM_HitInAFullCache(benchmark::State& state)
{
    TranslationCache cache;
    std::vector<TranslationCache::Key> keys;
    for (int n = 0; n < TranslationCache::kCapacity; ++n) {
        keys.push_back(keyOf(n, state.range(0)));
        cache.store(keys.back(), {u"translated"_qs, u"en"_qs, {}, {}});
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.lookup(keys[next]));
        next = (next + 1) % keys.size();
    }
}
BENCHMARK(BM_HitInAFullCache)->Arg(10)->Arg(4000);

void BM_StoreEvictingTheOldest(benchmark::State& state)
{
    TranslationCache cache;
    std::vector<TranslationCache::Key> keys;
    for (int n = 0; n < 2 * TranslationCache::kCapacity; ++n)
        keys.push_back(keyOf(n, state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        cache.store(keys[next], {u"translated"_qs, std::nullopt, {}, {}});
        next = (next + 1) % keys.size();
    }
    state.counters["entries"] = cache.count();
}
BENCHMARK(BM_StoreEvictingTheOldest)->Arg(10)->Arg(4000);

} // namespace
