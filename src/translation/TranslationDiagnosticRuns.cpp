#include "translation/TranslationDiagnosticRuns.h"

#include "core/Clock.h"
#include "ocr/TranslationDiagnostics.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <atomic>

namespace tulvo {

namespace diagnostic_runs_detail {

std::atomic<std::int64_t>& runCounter()
{
    static std::atomic<std::int64_t> counter{0};
    return counter;
}

std::mutex& globalsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<QString, double>& globals()
{
    static std::map<QString, double> values;
    return values;
}

std::map<QString, double> globalsCopy()
{
    std::lock_guard lock(globalsLock());
    return globals();
}

thread_local std::shared_ptr<TranslationDiagnostics::Run> t_current;

std::shared_ptr<const Clock> systemClock()
{
    static const std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

// The running kernel's "major.minor.patch": Linux has no one system version, and the kernel's is
// the one every distribution shares.
QString systemVersion()
{
    static const QString version = [] {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"))
                .match(QSysInfo::kernelVersion());
        QStringList parts;
        for (int i = 1; i <= 3; ++i) {
            const QString part = match.hasMatch() ? match.captured(i) : QString();
            parts << (part.isEmpty() ? QStringLiteral("0") : part);
        }
        return parts.join(u'.');
    }();
    return version;
}

QString milliseconds7(double ms)
{
    return QString::asprintf("%7.0f", ms);
}

QString wholeMilliseconds(double ms)
{
    return QString::asprintf("%.0fms", ms);
}

} // namespace diagnostic_runs_detail

namespace TranslationDiagnostics {

Run::Run(std::int64_t id, QString label, RunEnvironment environment, std::map<QString, double> globalsAtStart)
    : m_id(id),
      m_label(std::move(label)), m_environment{environment.clock ? std::move(environment.clock)
                                                                 : diagnostic_runs_detail::systemClock(),
                                               std::move(environment.logFolder)},
      m_globalsAtStart(std::move(globalsAtStart)), m_started(m_environment.clock->uptime()), m_last(m_started)
{
}

double Run::uptime() const
{
    return m_environment.clock->uptime();
}

void Run::write(const QString& line) const
{
    if (m_environment.logFolder.isEmpty())
        TranslationDiagnostics::write(line);
    else
        TranslationDiagnostics::write(line, m_environment.logFolder, *m_environment.clock);
}

void Run::stage(const QString& name, const QString& detail)
{
    const double now = uptime();
    double delta = 0;
    {
        std::lock_guard lock(m_lock);
        delta = now - m_last;
        m_last = now;
    }
    const double sinceStart = now - m_started;
    write(QStringLiteral("run#%1 %2 +%3ms  \u0394%4ms  %5")
              .arg(m_id)
              .arg(name.leftJustified(kStageNameWidth, u' '),
                   diagnostic_runs_detail::milliseconds7(sinceStart * 1000.0),
                   diagnostic_runs_detail::milliseconds7(delta * 1000.0), detail));
}

void Run::measured(const QString& name, const QString& detail, double startedAt)
{
    stage(name, detail.isEmpty() ? QString::asprintf("%.1fms", (uptime() - startedAt) * 1000.0) : detail);
}

void Run::addTime(const QString& key, double seconds)
{
    std::lock_guard lock(m_lock);
    m_timers[key] += seconds * 1000.0;
}

void Run::count(const QString& key, std::int64_t amount)
{
    std::lock_guard lock(m_lock);
    m_counters[key] += amount;
}

void Run::end(const QString& outcome)
{
    const double total = (uptime() - m_started) * 1000.0;
    std::map<QString, double> timers;
    std::map<QString, std::int64_t> counters;
    {
        std::lock_guard lock(m_lock);
        timers = m_timers;
        counters = m_counters;
    }
    const std::map<QString, double> globalsNow = diagnostic_runs_detail::globalsCopy();

    QStringList items;
    for (const auto& [key, ms] : timers)
        items << key + u'=' + diagnostic_runs_detail::wholeMilliseconds(ms);
    for (const auto& [key, amount] : counters)
        items << key + u'=' + QString::number(amount);
    for (const auto& [key, value] : globalsNow) {
        const auto before = m_globalsAtStart.find(key);
        const double growth = value - (before == m_globalsAtStart.end() ? 0.0 : before->second);
        if (!(growth > 0)) continue;
        if (key.endsWith(u"Ms"))
            items << key + u'=' + diagnostic_runs_detail::wholeMilliseconds(growth);
        else
            items << key + u'=' + QString::number(static_cast<std::int64_t>(growth));
    }
    const QString summary = items.isEmpty() ? QString() : u'[' + items.join(u' ') + u']';
    write(QStringLiteral("run#%1 %2 +%3ms  TOTAL      %4 %5")
              .arg(m_id)
              .arg(QStringLiteral("END").leftJustified(kStageNameWidth, u' '),
                   diagnostic_runs_detail::milliseconds7(total), outcome, summary));
}

std::shared_ptr<Run> begin(const QString& label, const RunSettings& settings, RunEnvironment environment)
{
    const std::int64_t id = ++diagnostic_runs_detail::runCounter();
    auto run =
        std::make_shared<Run>(id, label, std::move(environment), diagnostic_runs_detail::globalsCopy());
    run->write(QStringLiteral("run#%1 BEGIN %2  provider=%3 (%4) target=%5 secondary=%6 os=%7")
                   .arg(id)
                   .arg(label, settings.providerID, settings.providerKind, settings.targetLanguage,
                        settings.secondaryLanguage.value_or(QStringLiteral("nil")),
                        diagnostic_runs_detail::systemVersion()));
    return run;
}

std::shared_ptr<Run> current()
{
    return diagnostic_runs_detail::t_current;
}

Binding::Binding(std::shared_ptr<Run> run)
    : m_previous(std::exchange(diagnostic_runs_detail::t_current, std::move(run)))
{
}

Binding::~Binding()
{
    diagnostic_runs_detail::t_current = std::move(m_previous);
}

void stage(const QString& name, const QString& detail)
{
    if (const std::shared_ptr<Run>& run = diagnostic_runs_detail::t_current) run->stage(name, detail);
}

void addTime(const QString& key, double seconds)
{
    if (const std::shared_ptr<Run>& run = diagnostic_runs_detail::t_current) run->addTime(key, seconds);
}

void count(const QString& key, std::int64_t amount)
{
    if (const std::shared_ptr<Run>& run = diagnostic_runs_detail::t_current) run->count(key, amount);
}

void global(const QString& key, double add)
{
    std::lock_guard lock(diagnostic_runs_detail::globalsLock());
    diagnostic_runs_detail::globals()[key] += add;
}

} // namespace TranslationDiagnostics

} // namespace tulvo
