// How long the application takes from exec to having launched (its "launch complete" line), and what
// it has mapped by then. Start-up used to map every library of every feature before main(), well
// over a hundred of them for text recognition, code reading, media decoding and PDF drawing alone;
// those are modules loaded on first use now.
//
// Each iteration starts the built application (Release in `make bench`) in a fresh home on a private
// Xvfb and ends it once it has launched; the first launch of a home, which makes the history, is left
// out. Counters: exec_to_ready_ms (median of the runs: the goal is no slower than another clipboard
// manager started the same way on the same machine), mapped_libraries (shared objects mapped at
// ready) and first_use_libraries_mapped (of those, the ones loaded on first use: must be 0).
//
// Needs Xvfb and openbox.

#include "fakes/XvfbSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct Launch {
    double readyMs = 0;
    int mappedLibraries = 0;
    int firstUseLibraries = 0;
};

// The shared objects mapped into `processID`.
QSet<QString> mappedLibraries(qint64 processID)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(processID));
    QSet<QString> libraries;
    if (!maps.open(QIODevice::ReadOnly)) return libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so")) libraries.insert(QString::fromUtf8(line.mid(slash)));
    }
    return libraries;
}

std::optional<Launch> launch(const QString& display, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.insert(QString::fromLatin1(name), home + u'/' + QString::fromLatin1(name));
    QProcess application;
    application.setProcessEnvironment(environment);
    application.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    application.start(QStringLiteral(TULVO_APP), {});
    std::optional<Launch> result;
    while (application.waitForReadyRead(30000)) {
        output += application.readAll();
        if (!output.contains("launch complete")) continue;
        Launch made;
        made.readyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const QSet<QString> libraries = mappedLibraries(application.processId());
        made.mappedLibraries = static_cast<int>(libraries.size());
        for (const QString& library : libraries) {
            for (const char* name : {"libtesseract", "libavformat", "libavcodec", "libpoppler", "libZXing",
                                     "libQt6Multimedia", "libtulvo-"})
                if (library.contains(QLatin1String(name))) ++made.firstUseLibraries;
        }
        result = made;
        break;
    }
    application.terminate();
    if (!application.waitForFinished(10000)) {
        application.kill();
        application.waitForFinished(5000);
    }
    return result;
}

void BM_ExecToReady(benchmark::State& state)
{
    auto session = tulvo::XvfbSession::start();
    if (!session) {
        state.SkipWithError(qPrintable(session.error()));
        return;
    }
    QTemporaryDir home;
    if (!home.isValid() || !launch((*session)->display(), home.path())) {
        state.SkipWithError("the application did not launch");
        return;
    }
    std::vector<Launch> launches;
    for (auto _ : state) {
        const std::optional<Launch> made = launch((*session)->display(), home.path());
        if (!made) {
            state.SkipWithError("the application did not launch");
            return;
        }
        state.SetIterationTime(made->readyMs / 1000.0);
        launches.push_back(*made);
    }
    std::ranges::sort(launches, {}, &Launch::readyMs);
    const Launch& median = launches[launches.size() / 2];
    state.counters["exec_to_ready_ms"] = median.readyMs;
    state.counters["mapped_libraries"] = median.mappedLibraries;
    state.counters["first_use_libraries_mapped"] =
        std::ranges::max(launches, {}, &Launch::firstUseLibraries).firstUseLibraries;
}

BENCHMARK(BM_ExecToReady)->Iterations(9)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
