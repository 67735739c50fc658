#include "translation/TranslationDiagnosticRuns.h"
#include "fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace tulvo::testing {

namespace diagnostic_runs_test {

const TranslationDiagnostics::RunSettings kSettings{u"deepl-1"_qs, u"deepL"_qs, u"de"_qs, std::nullopt};

} // namespace diagnostic_runs_test

using namespace diagnostic_runs_test;

class TranslationDiagnosticRunsTest : public ::testing::Test {
protected:
    std::shared_ptr<TranslationDiagnostics::Run>
    begin(const QString& label, const TranslationDiagnostics::RunSettings& settings = kSettings)
    {
        return TranslationDiagnostics::begin(label, settings, {clock, root.path()});
    }

    // The log's lines without the session header and without their time stamps.
    QStringList lines() const
    {
        QFile file(QDir(root.path()).filePath(u"translation.log"_qs));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList result;
        static const QRegularExpression stamp(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "_qs);
        for (QString line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(u"=== session "_qs)) continue;
            result << line.remove(stamp);
        }
        return result;
    }

    QTemporaryDir root;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(TranslationDiagnosticRunsTest, RunsAreNumberedInOrderAndBeginWithTheSettings)
{
    const auto first = begin(u"panel.translate"_qs);
    const auto second = begin(u"dictionary"_qs, {u"apple"_qs, u"appleOnDevice"_qs, u"zh-Hans"_qs, u"ja"_qs});
    EXPECT_EQ(second->id(), first->id() + 1);
    EXPECT_GE(first->id(), 1);
    EXPECT_EQ(second->label(), u"dictionary"_qs);

    const QStringList logged = lines();
    ASSERT_EQ(logged.size(), 2);
    const QRegularExpression firstBegin(
        QStringLiteral(
            "^run#%1 BEGIN panel\\.translate  provider=deepl-1 \\(deepL\\) target=de secondary=nil "
            "os=\\d+\\.\\d+\\.\\d+$")
            .arg(first->id()));
    EXPECT_TRUE(firstBegin.match(logged[0]).hasMatch()) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(
        u" BEGIN dictionary  provider=apple (appleOnDevice) target=zh-Hans secondary=ja os="_qs))
        << logged[1].toStdString();
}

TEST_F(TranslationDiagnosticRunsTest, StagesShowTheTimeSinceTheStartAndSinceThePreviousStage)
{
    const auto run = begin(u"timing"_qs);
    const QString id = QString::number(run->id());
    clock->advance(0.0123);
    run->stage(u"service.enter"_qs, u"2 request(s)"_qs);
    clock->advance(1.5);
    run->stage(u"a.stage.name.of.exactly.26"_qs, u"long"_qs);
    run->stage(u"a.stage.name.that.is.longer.than.26"_qs, QString());

    const QStringList logged = lines();
    ASSERT_EQ(logged.size(), 4);
    EXPECT_EQ(logged[1],
              u"run#"_qs + id + u" service.enter              +     12ms  \u0394     12ms  2 request(s)"_qs);
    EXPECT_EQ(logged[2],
              u"run#"_qs + id + u" a.stage.name.of.exactly.26 +   1512ms  \u0394   1500ms  long"_qs);
    EXPECT_EQ(logged[3],
              u"run#"_qs + id + u" a.stage.name.that.is.longer.than.26 +   1512ms  \u0394      0ms  "_qs);
}

TEST_F(TranslationDiagnosticRunsTest, TheTotalSumsTimersCountersAndTheAccumulatorsThatGrew)
{
    TranslationDiagnostics::global(u"runsTestUnchanged"_qs, 4);
    TranslationDiagnostics::global(u"runsTestGrownMs"_qs, 100);
    const auto run = begin(u"summary"_qs);
    run->addTime(u"fetch"_qs, 0.0123);
    run->addTime(u"fetch"_qs, 0.02);
    run->addTime(u"decode"_qs, 0.001);
    run->count(u"requests"_qs, 3);
    run->count(u"batches"_qs, 1);
    run->count(u"requests"_qs, 2);
    TranslationDiagnostics::global(u"runsTestGrownMs"_qs, 12.4);
    TranslationDiagnostics::global(u"runsTestChecks"_qs, 3);
    TranslationDiagnostics::global(u"runsTestFraction"_qs, 2.9);
    clock->advance(2);
    run->end(u"ok via DeepL"_qs);

    const QStringList logged = lines();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[1],
              u"run#"_qs + QString::number(run->id()) +
                  u" END                        +   2000ms  TOTAL      ok via DeepL "
                  u"[decode=1ms fetch=32ms batches=1 requests=5 runsTestChecks=3 runsTestFraction=2 "
                  u"runsTestGrownMs=12ms]"_qs);
}

TEST_F(TranslationDiagnosticRunsTest, ARunWithNothingToSumEndsInItsOutcomeAndASpace)
{
    const auto run = begin(u"empty"_qs);
    run->end(u"cancelled"_qs);
    run->stage(u"late.stage"_qs, u"after the end"_qs);

    const QStringList logged = lines();
    ASSERT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged[1].endsWith(u"TOTAL      cancelled "_qs)) << logged[1].toStdString();
    EXPECT_TRUE(logged[2].startsWith(u"run#"_qs + QString::number(run->id()) + u" late.stage"_qs))
        << "a run has no closed state";
}

TEST_F(TranslationDiagnosticRunsTest, TheNamespaceWritesIntoTheRunBoundOnThisThreadOnly)
{
    TranslationDiagnostics::stage(u"unbound.stage"_qs, u"nowhere"_qs);
    TranslationDiagnostics::count(u"unbound"_qs, 1);
    TranslationDiagnostics::addTime(u"unbound"_qs, 1);
    EXPECT_EQ(TranslationDiagnostics::current(), nullptr);

    const auto outer = begin(u"outer"_qs);
    const auto inner = begin(u"inner"_qs);
    {
        TranslationDiagnostics::Binding bindOuter(outer);
        TranslationDiagnostics::stage(u"outer.one"_qs, {});
        {
            TranslationDiagnostics::Binding bindInner(inner);
            EXPECT_EQ(TranslationDiagnostics::current(), inner);
            TranslationDiagnostics::count(u"innerCount"_qs, 2);
        }
        EXPECT_EQ(TranslationDiagnostics::current(), outer) << "the outer binding is back";

        std::shared_ptr<TranslationDiagnostics::Run> seenUnbound = outer;
        std::thread worker([&, captured = TranslationDiagnostics::current()] {
            seenUnbound = TranslationDiagnostics::current();
            TranslationDiagnostics::stage(u"worker.unbound"_qs, {});
            TranslationDiagnostics::Binding bind(captured);
            TranslationDiagnostics::stage(u"worker.bound"_qs, {});
            TranslationDiagnostics::count(u"workerCount"_qs, 1);
        });
        worker.join();
        EXPECT_EQ(seenUnbound, nullptr) << "another thread does not inherit the binding";
    }
    EXPECT_EQ(TranslationDiagnostics::current(), nullptr);
    outer->end(u"ok"_qs);
    inner->end(u"ok"_qs);

    const QString logged = lines().join(u'\n');
    EXPECT_FALSE(logged.contains(u"unbound"_qs)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"run#"_qs + QString::number(outer->id()) + u" outer.one"_qs));
    EXPECT_TRUE(logged.contains(u"run#"_qs + QString::number(outer->id()) + u" worker.bound"_qs));
    EXPECT_TRUE(logged.contains(u"TOTAL      ok [workerCount=1]"_qs)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"TOTAL      ok [innerCount=2]"_qs)) << logged.toStdString();
}

TEST_F(TranslationDiagnosticRunsTest, MeasureLogsASucceededStepOnlyAndAlwaysReturnsTheBodysValue)
{
    EXPECT_EQ(TranslationDiagnostics::measure(u"unbound.measure"_qs, {}, [] { return 7; }), 7);

    const auto run = begin(u"measure"_qs);
    TranslationDiagnostics::Binding bind(run);
    const int value = TranslationDiagnostics::measure(u"step.timed"_qs, {}, [&] {
        clock->advance(0.0125);
        return 42;
    });
    EXPECT_EQ(value, 42);
    TranslationDiagnostics::measure(u"step.detailed"_qs, u"3 block(s)"_qs, [] {});
    const std::expected<int, QString> failed = TranslationDiagnostics::measure(
        u"step.failed"_qs, {}, [] { return std::expected<int, QString>(std::unexpected(u"no"_qs)); });
    EXPECT_EQ(failed, std::unexpected(u"no"_qs));
    const std::expected<int, QString> passed = TranslationDiagnostics::measure(
        u"step.passed"_qs, u"fine"_qs, [] { return std::expected<int, QString>(5); });
    EXPECT_EQ(passed, 5);

    const QStringList logged = lines();
    ASSERT_EQ(logged.size(), 4) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged[1].contains(u" step.timed "_qs) && logged[1].endsWith(u"  12.5ms"_qs))
        << logged[1].toStdString();
    EXPECT_TRUE(logged[2].contains(u" step.detailed "_qs) && logged[2].endsWith(u"  3 block(s)"_qs));
    EXPECT_TRUE(logged[3].contains(u" step.passed "_qs) && logged[3].endsWith(u"  fine"_qs));
}

} // namespace tulvo::testing
