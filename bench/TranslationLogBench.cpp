// What a line of the translation log costs its writer: a stage of a diagnostic run, formatted,
// copied to standard error and appended to the file (opened and closed for each line, so a log file
// removed or moved while the program runs is made again), and the same line once the process has
// used up its budget (standard error only).

#include "core/Clock.h"
#include "ocr/TranslationDiagnostics.h"
#include "translation/TranslationDiagnosticRuns.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

using namespace tulvo;

namespace translation_log_bench {

// Standard error goes to /dev/null while a benchmark runs: the copy is written, but not shown.
class QuietStandardError {
public:
    QuietStandardError() : m_saved(::dup(STDERR_FILENO))
    {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStandardError()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

const TranslationDiagnostics::RunSettings kSettings{QStringLiteral("deepl-1"), QStringLiteral("deepL"),
                                                    QStringLiteral("de"), std::nullopt};

void BM_RunStageAppended(benchmark::State& state)
{
    QuietStandardError quiet;
    auto clock = std::make_shared<SystemClock>();
    // A new folder before the budget of one runs out, so every measured line reaches the file.
    std::unique_ptr<QTemporaryDir> folder;
    std::shared_ptr<TranslationDiagnostics::Run> run;
    int lines = 0;
    for (auto _ : state) {
        if (lines % 10'000 == 0) {
            state.PauseTiming();
            folder = std::make_unique<QTemporaryDir>();
            run = TranslationDiagnostics::begin(QStringLiteral("bench"), kSettings, {clock, folder->path()});
            state.ResumeTiming();
        }
        run->stage(QStringLiteral("cloud.http"), QStringLiteral("200 in 412ms, 3 request(s)"));
        ++lines;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunStageAppended);

void BM_LineBeyondTheBudget(benchmark::State& state)
{
    QuietStandardError quiet;
    QTemporaryDir folder;
    const SystemClock clock;
    TranslationDiagnostics::write(QString(TranslationDiagnostics::kByteBudget - 40, u'x'), folder.path(),
                                  clock);
    const QString line = QStringLiteral("run#1 cloud.http                 +    412ms  \u0394    412ms  200");
    for (auto _ : state)
        TranslationDiagnostics::write(line, folder.path(), clock);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineBeyondTheBudget);

} // namespace translation_log_bench
