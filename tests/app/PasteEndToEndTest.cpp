// Pasting and text expansion on a real X display: the application's paste services put a stored clip
// into another application's text window, and typed abbreviations turn into their snippets there.

#include "expansion/PasteServices.h"

#include "AppTestServices.h"
#include "X11AppTest.h"
#include "capture/ClipboardCaptureSink.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "expansion/TextExpansionEngine.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "paste/PasteEngine.h"
#include "pasteboard/ClipboardMonitor.h"
#include "platform/SyntheticEvents.h"
#include "platform/x11/X11Connection.h"
#include "storage/ClipStoreSQLite.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

// The tests share one X server, with no window and nobody owning the clipboard when each starts; each
// has its own history and its own text window.
class PasteEndToEndTest : public X11AppTest {
protected:
    void SetUp() override
    {
        X11AppTest::SetUp();
        if (HasFatalFailure()) return;

        const auto report = [this](const QString& message) { reports << message; };
        const AppServices services = x11AppServices(session->display());
        capture = std::make_unique<CaptureServices>(services.historyDeps(), report, CaptureConfig::defaults(),
                                                    home.filePath(u"data"_qs));
        paste = startedPasteServices(services, *capture, report);
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(paste->pasteEngine(), nullptr);

        startTarget();
    }

    void TearDown() override
    {
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished(5000);
        }
        paste.reset();
        capture.reset();
    }

    // Starts the text window, activates it and remembers it as the paste target.
    void startTarget()
    {
        target.setProcessEnvironment(displayEnvironment());
        target.start(QStringLiteral(TULVO_PASTE_TARGET), {typedPath()});
        ASSERT_TRUE(target.waitForStarted(10000));
        const QString window = visibleWindowOf(target.processId());
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(activateWindow(window, [&] {
            targetApp = paste->applications()->frontmostApplication();
            return targetApp && targetApp->processID == target.processId() &&
                   paste->applications()->isActive(*targetApp);
        }));
    }

    // Waits (running the event loop) until the window's text is `expected`; the text last seen.
    QString waitForTyped(const QString& expected)
    {
        QString last;
        if (QTest::qWaitFor([&] { return (last = typed()) == expected; }, 20000)) return expected;
        return last;
    }

    ClipStoreSQLite& store() { return *capture->store(); }

    ClipItem addSnippet(const QString& text, const QString& abbreviation)
    {
        const QByteArray bytes = text.toUtf8();
        auto snippet = store().addSnippet(CapturedClip{ClipKind::text,
                                                       ClipSubkind::none,
                                                       {{UTI::plainText, bytes}},
                                                       text,
                                                       text,
                                                       u"hash-"_qs + abbreviation,
                                                       std::nullopt,
                                                       std::nullopt,
                                                       bytes.size(),
                                                       1.0},
                                          std::nullopt);
        EXPECT_TRUE(snippet.has_value());
        EXPECT_TRUE(store().setTextExpansion(snippet->id, abbreviation, true).has_value());
        return *snippet;
    }

    void typeWithXdotool(const QString& text)
    {
        const ChildRun run =
            runChild(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"40"_qs, u"--"_qs, text}, {}, 30.0);
        ASSERT_TRUE(run.finished && run.exitCode == 0);
    }

    // Types `text` with xdotool as a user would, one key every `delayMs`, while this program's main
    // thread runs on and expands.
    static bool type(const QString& text, int delayMs)
    {
        QProcess xdotool;
        xdotool.start(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, QString::number(delayMs), u"--"_qs, text});
        return xdotool.waitForStarted(10000) &&
               QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 60000) &&
               xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

    QStringList reports;
    std::unique_ptr<CaptureServices> capture;
    std::unique_ptr<PasteServices> paste;
    QProcess target;
    std::optional<RunningApplication> targetApp;
};

TEST_F(PasteEndToEndTest, AStoredClipIsPastedIntoTheTargetAndNotRecordedAgain)
{
    const QByteArray text = "Pasted from the history ✓";
    auto stored = store().ingest(CapturedClip{ClipKind::text,
                                              ClipSubkind::none,
                                              {{UTI::plainText, text}},
                                              QString::fromUtf8(text),
                                              QString::fromUtf8(text),
                                              u"hash-pasted"_qs,
                                              std::nullopt,
                                              std::nullopt,
                                              text.size(),
                                              1.0});
    ASSERT_TRUE(stored.has_value());
    auto reps = store().representations(stored->id);
    ASSERT_TRUE(reps.has_value());

    std::optional<PasteEngine::Result> result;
    bool closed = false;
    paste->pasteEngine()->paste(
        {*reps}, targetApp, [&] { closed = true; },
        [&](const PasteEngine::Result& outcome) { result = outcome; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    EXPECT_TRUE(closed);
    EXPECT_EQ(*result, PasteEngine::Result::pasted());
    EXPECT_EQ(waitForTyped(QString::fromUtf8(text)), QString::fromUtf8(text));

    // The monitor has looked at the pasted write by the time a later copy is stored.
    ASSERT_TRUE(runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-i"_qs}, "a later copy", 20.0,
                         ChildOutput::discard)
                    .finished);
    ASSERT_TRUE(waitUntil([&] {
        auto count = store().count(std::nullopt);
        return count && *count == 2;
    }));
    capture->monitor()->waitForPendingIngests();
    auto count = store().count(std::nullopt);
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(*count, 2);
}

TEST_F(PasteEndToEndTest, ATypedAbbreviationIsReplacedByItsSnippetTypedOrPasted)
{
    TextExpansionEngine* expansion = paste->textExpansion();
    ASSERT_NE(expansion, nullptr);
    addSnippet(u"Best regards, Ana"_qs, u"sig"_qs);
    const QString longText =
        QString(u"Long snippet line. "_qs).repeated(30).trimmed(); // over the direct limit
    addSnippet(longText, u"long"_qs);
    expansion->reloadTriggers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return expansion->currentTriggers().size() == 2; }, 20000));
    ASSERT_TRUE(expansion->isTapRunning());

    typeWithXdotool(u"Hi ;sig"_qs);
    EXPECT_EQ(waitForTyped(u"Hi Best regards, Ana"_qs), u"Hi Best regards, Ana"_qs);

    typeWithXdotool(u" ;long"_qs);
    const QString expected = u"Hi Best regards, Ana "_qs + longText;
    EXPECT_EQ(waitForTyped(expected), expected);
}

// Text expansion while the user keeps typing: an abbreviation typed with more text right behind it
// turns into its snippet, the backspaces take exactly the abbreviation, and the keys typed on arrive
// after the snippet, in order, at any speed.
struct KeepTypingCase {
    const char* name;
    int keyDelayMs;
    // Over the direct-text limit, so it is pasted rather than typed.
    bool pasted;
};

class ExpansionEndToEndTest : public PasteEndToEndTest,
                              public ::testing::WithParamInterface<KeepTypingCase> {};

TEST_P(ExpansionEndToEndTest, KeysTypedOnArriveAfterTheSnippetInOrder)
{
    const KeepTypingCase& run = GetParam();
    TextExpansionEngine* expansion = paste->textExpansion();
    ASSERT_NE(expansion, nullptr);
    // Capitals and characters the keyboard has no key for, beside plain ones.
    const QString snippet =
        run.pasted ? QString(u"Thé answer — ✓. "_qs).repeated(40).trimmed() : u"Thé answer — ✓"_qs;
    addSnippet(snippet, u"the"_qs);
    expansion->reloadTriggers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return expansion->currentTriggers().size() == 1; }, 20000));
    ASSERT_TRUE(expansion->isTapRunning());

    ASSERT_TRUE(type(u"Hi ;the done"_qs, run.keyDelayMs));
    const QString expected = u"Hi "_qs + snippet + u" done"_qs;
    EXPECT_EQ(waitForTyped(expected).toStdString(), expected.toStdString());
    // Nothing held or pasted comes in late: a key typed now is the next thing the window gets.
    ASSERT_TRUE(type(u"!"_qs, run.keyDelayMs));
    EXPECT_EQ(waitForTyped(expected + u"!"_qs).toStdString(), (expected + u"!"_qs).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    KeyDelays, ExpansionEndToEndTest,
    ::testing::Values(KeepTypingCase{"TypedAt200ms", 200, false}, KeepTypingCase{"TypedAt60ms", 60, false},
                      KeepTypingCase{"TypedAt20ms", 20, false}, KeepTypingCase{"PastedAt200ms", 200, true},
                      KeepTypingCase{"PastedAt60ms", 60, true}, KeepTypingCase{"PastedAt20ms", 20, true}),
    [](const ::testing::TestParamInfo<KeepTypingCase>& info) { return std::string(info.param.name); });

} // namespace tulvo::testing
