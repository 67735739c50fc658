// The on-device engine on Apertium over a screenful of text: the 64 short lines of a window, each a
// text block of its own, translated English into Spanish as the translation service asks the engine
// (one request of 64 texts), beside the apertium program alone on the same 64 lines in one run, as a
// user would run it in a terminal. Both need apertium and apertium-eng-spa (scripts/bootstrap).
//
// Goal: the 64 blocks within 1 s, and within 2x of apertium alone.

#include "translation/ApertiumTranslation.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdlib>

using namespace tulvo;

namespace {

// 64 short lines of the kind a window shows: menu items, labels, short sentences.
QStringList screenfulOfLines()
{
    static const QStringList phrases{
        u"File"_qs,
        u"Edit"_qs,
        u"View"_qs,
        u"Open the window"_qs,
        u"Save the document before closing"_qs,
        u"Settings"_qs,
        u"Help"_qs,
        u"The cat sleeps on the old chair"_qs,
        u"She walks to school every morning"_qs,
        u"Click here to continue"_qs,
        u"Cancel"_qs,
        u"Print preview"_qs,
        u"Where is the train station?"_qs,
        u"Thank you very much!"_qs,
        u"New folder"_qs,
        u"Delete all files"_qs,
    };
    QStringList lines;
    for (int index = 0; lines.size() < 64; ++index)
        lines << phrases.at(index % phrases.size()) +
                     (index >= phrases.size() ? QString::number(index) : QString());
    return lines;
}

void requireApertium(benchmark::State& state)
{
    ApertiumTranslation translation(std::make_shared<ApertiumProcess>());
    if (translation.status(u"en"_qs, u"es"_qs) != OnDeviceTranslation::PackStatus::installed)
        state.SkipWithError("apertium and apertium-eng-spa are not installed (scripts/bootstrap)");
}

void BM_OnDeviceEngine64Blocks(benchmark::State& state)
{
    requireApertium(state);
    ApertiumTranslation translation(std::make_shared<ApertiumProcess>());
    std::vector<OnDeviceTranslation::Request> requests;
    const QStringList lines = screenfulOfLines();
    for (qsizetype index = 0; index < lines.size(); ++index)
        requests.push_back({lines.at(index), QString::number(index)});
    for (auto _ : state) {
        const auto answered = translation.translate(requests, u"en"_qs, u"es"_qs, false, {});
        if (!answered || answered->size() != requests.size()) {
            state.SkipWithError("the engine did not translate every block");
            break;
        }
        benchmark::DoNotOptimize(answered->front().targetText);
    }
    state.counters["blocks"] = double(requests.size());
}
BENCHMARK(BM_OnDeviceEngine64Blocks)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ApertiumAloneOnTheSameLines(benchmark::State& state)
{
    requireApertium(state);
    const QByteArray input = screenfulOfLines().join(u'\n').toUtf8() + '\n';
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(u"apertium"_qs, {u"-u"_qs, u"eng-spa"_qs});
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("apertium failed");
            break;
        }
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
}
BENCHMARK(BM_ApertiumAloneOnTheSameLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
