#pragma once

// Numbered diagnostic runs in the translation log (ocr/TranslationDiagnostics.h).
//
// A run groups the lines of one operation a user sees (a translation, a dictionary lookup, a
// connection test): a BEGIN line, one stage line per step with a short dotted name ("service.enter",
// "cloud.http", "ocr.group") and the time since the run began and since the previous stage, and a
// TOTAL line with the run's timers and counters and the process-wide accumulators that grew during it.
//
// The caller of an operation begins a run, binds it on its thread with a Binding for as long as the
// operation runs there, and ends it once with its outcome ("ok via <engine>", "failed: <reason>",
// "cancelled"). Code on that thread logs through the namespace's stage/addTime/count/measure, which
// write into the bound run and do nothing when none is bound. Work handed to another thread does not
// inherit the binding: the code that hands it over captures current() and makes a Binding there.
//
// Run numbers count the runs of the process from 1, and the accumulators live as long as the process:
// like the log file's lock they are logging state, the only process-wide state here.
//
// Threads: everything is callable from any thread. A run is shared by every thread of its operation
// and lives until its last holder lets go; it has no closed state (a stage after end() is still
// written).

#include <QString>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace tulvo {

class Clock;

namespace TranslationDiagnostics {

// The settings a run's BEGIN line shows: the selected engine (the first configured one, or the
// built-in on-device one when none is), its kind's stored raw value ("appleOnDevice",
// "openAICompatible", "anthropic", "deepL"), the target language and the secondary one.
struct RunSettings {
    QString providerID;
    QString providerKind;
    QString targetLanguage;
    std::optional<QString> secondaryLanguage;
};

// Where a run's lines go and where its time comes from.
struct RunEnvironment {
    // Null: the system clock. Stage times are measured on its uptime.
    std::shared_ptr<const Clock> clock;
    // Empty: the translation log in the launch log's folder.
    QString logFolder;
};

// Width the stage names (and the TOTAL line's "END") are padded to; longer names are never cut.
inline constexpr int kStageNameWidth = 26;

class Run {
public:
    Run(std::int64_t id, QString label, RunEnvironment environment, std::map<QString, double> globalsAtStart);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    std::int64_t id() const { return m_id; }
    const QString& label() const { return m_label; }

    // Writes "run#<id> <name padded> +<since start>ms  Δ<since the previous stage>ms  <detail>".
    void stage(const QString& name, const QString& detail);
    // Adds the duration, in milliseconds, to the run's timer of `key`.
    void addTime(const QString& key, double seconds);
    // Adds to the run's counter of `key`.
    void count(const QString& key, std::int64_t amount);
    // Writes "run#<id> END<padding> +<total>ms  TOTAL      <outcome> <summary>": the summary lists the
    // timers, the counters and the accumulators that grew since the run began, each sorted by key,
    // in brackets; it is empty (the line ends in the outcome and a space) when there is none.
    void end(const QString& outcome);

    // The run clock's uptime, in seconds: where measure() starts its stopwatch.
    double uptime() const;
    // The stage of a measured step: the detail, or, when it is empty, the milliseconds since
    // `startedAt` (an uptime) with one decimal.
    void measured(const QString& name, const QString& detail, double startedAt);

private:
    friend std::shared_ptr<Run> begin(const QString&, const RunSettings&, RunEnvironment);
    void write(const QString& line) const;

    const std::int64_t m_id;
    const QString m_label;
    const RunEnvironment m_environment;
    const std::map<QString, double> m_globalsAtStart;
    const double m_started;
    mutable std::mutex m_lock;
    double m_last;
    std::map<QString, double> m_timers;
    std::map<QString, std::int64_t> m_counters;
};

// Counts the run, notes the accumulators and writes "run#<id> BEGIN <label>  provider=<id> (<kind>)
// target=<code> secondary=<code or nil> os=<kernel major>.<minor>.<patch>".
std::shared_ptr<Run> begin(const QString& label, const RunSettings& settings,
                           RunEnvironment environment = {});

// The run bound on this thread; null when none is.
std::shared_ptr<Run> current();

// Binds a run (or none) as this thread's current run for its own lifetime; the run bound before is
// bound again when it ends. Bindings nest; end them in reverse order, on the thread that made them.
class Binding {
public:
    explicit Binding(std::shared_ptr<Run> run);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    std::shared_ptr<Run> m_previous;
};

// The current run's operations; nothing happens when no run is bound.
void stage(const QString& name, const QString& detail);
void addTime(const QString& key, double seconds);
void count(const QString& key, std::int64_t amount);

// Adds the value as it is to the process-wide accumulator of `key` (keys ending in "Ms" hold
// milliseconds, others counts: "keychainReads", "keychainMs", "availabilityChecks").
void global(const QString& key, double add);

namespace runs_detail {
template <typename T> struct IsExpected : std::false_type {
};
template <typename T, typename E> struct IsExpected<std::expected<T, E>> : std::true_type {
};
template <typename R> bool succeeded(const R& result)
{
    if constexpr (IsExpected<R>::value)
        return result.has_value();
    else
        return true;
}
} // namespace runs_detail

// Runs the body and returns what it returns; when it succeeds (a std::expected with a value, or any
// other result) and a run is current, writes a stage for it with the detail, or, when the detail is
// empty, the time it took. A failed body writes nothing.
template <typename Body>
std::invoke_result_t<Body> measure(const QString& name, const QString& detail, Body&& body)
{
    const std::shared_ptr<Run> run = current();
    const double startedAt = run ? run->uptime() : 0.0;
    using Result = std::invoke_result_t<Body>;
    if constexpr (std::is_void_v<Result>) {
        std::forward<Body>(body)();
        if (run) run->measured(name, detail, startedAt);
    } else {
        Result result = std::forward<Body>(body)();
        if (run && runs_detail::succeeded(result)) run->measured(name, detail, startedAt);
        return result;
    }
}

} // namespace TranslationDiagnostics

} // namespace tulvo
