// A long text (a page, a whole 10 MB log) costs the translation's preparation what a short one does
// where only its start matters: detecting its language, deciding whether it is one word for the
// dictionary and taking its first characters. Each runs on the GUI thread somewhere (the panel's
// automatic translation, the card's and the panel's word look-up).

#include "core/TextRules.h"
#include "translation/LanguageDetection.h"
#include "translation/WordLookup.h"

#include <benchmark/benchmark.h>

using namespace tulvo;

namespace {

// A recogniser that answers at once, so the detector's own work is measured.
class InstantRecognizer final : public LanguageRecognizing {
public:
    std::vector<LanguageHypothesis> hypotheses(const QString&, int) override { return {{u"en"_qs, 0.9}}; }
};

QString page(qsizetype length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += u"Some words of a long log line, and then some more.\n"_qs;
    return text;
}

void BM_DetectTheLanguageOfALongText(benchmark::State& state)
{
    const QString text = page(state.range(0));
    InstantRecognizer recognizer;
    for (auto _ : state)
        benchmark::DoNotOptimize(LanguageDetector::detect(text, recognizer));
}
BENCHMARK(BM_DetectTheLanguageOfALongText)->Arg(2'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_FirstCharactersOfALongText(benchmark::State& state)
{
    const QString text = page(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(text::firstGraphemes(text, 2000));
}
BENCHMARK(BM_FirstCharactersOfALongText)->Arg(2'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// One long "word" without a space: turned down as soon as it has too many characters.
void BM_ALongTextIsNoWord(benchmark::State& state)
{
    const QString text(state.range(0), QLatin1Char('a'));
    for (auto _ : state)
        benchmark::DoNotOptimize(WordLookup::word(text));
}
BENCHMARK(BM_ALongTextIsNoWord)->Arg(32)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace
