// Grouping the recognised lines of a dense page into text blocks: 1,000 lines in four columns of
// paragraphs and lists (ragged right edges, bullets, numbered items), handed over in the recognizer's
// order (down each column) and, as the worst case for the reading-order sort, shuffled.
//
// Goal: 1,000 lines grouped in under 5 ms.

#include "translation/TextBlockGrouping.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <random>
#include <vector>

using namespace tulvo;

namespace {

constexpr int kLines = 1000;
constexpr int kColumns = 4;
constexpr double kLineHeight = 22;
constexpr double kLineStep = 28;
constexpr double kColumnWidth = 640;
constexpr double kColumnStep = 720;
const QSizeF kImage(kColumns* kColumnStep, (kLines / kColumns) * kLineStep * 1.3 + 200);

std::vector<RecognizedLine> page()
{
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> ragged(0.55, 1.0);
    std::vector<RecognizedLine> lines;
    const int perColumn = kLines / kColumns;
    for (int column = 0; column < kColumns; ++column) {
        double y = 100;
        for (int i = 0; i < perColumn; ++i) {
            // Paragraphs of six lines, every third one a list of bullets; a blank line between them.
            const int paragraph = i / 6;
            const bool list = paragraph % 3 == 2;
            const bool last = i % 6 == 5;
            if (i > 0 && i % 6 == 0) y += kLineStep * 1.8;
            const double width = list || last ? kColumnWidth * ragged(random) : kColumnWidth;
            const QString text =
                list ? QStringLiteral("\u2022 item %1 of the list").arg(i)
                     : QStringLiteral("Line %1 of a paragraph that runs across the column").arg(i);
            const double x = 80 + column * kColumnStep;
            lines.push_back({text,
                             QRectF(x / kImage.width(), 1 - (y + kLineHeight) / kImage.height(),
                                    width / kImage.width(), kLineHeight / kImage.height()),
                             0.9f});
            y += kLineStep;
        }
    }
    return lines;
}

void BM_GroupThousandLines(benchmark::State& state)
{
    std::vector<RecognizedLine> lines = page();
    if (state.range(0) == 1) std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    std::size_t blocks = 0;
    for (auto _ : state) {
        const auto grouped = TextBlockGrouping::group(lines, kImage);
        blocks = grouped.size();
        benchmark::DoNotOptimize(grouped.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_GroupThousandLines)->Arg(0)->Arg(1)->ArgName("shuffled")->Unit(benchmark::kMillisecond);

} // namespace
