// Text expansion while the user keeps typing, on a real X display with a window manager: an
// abbreviation typed with more text right behind it turns into its snippet, the backspaces take
// exactly the abbreviation, and the keys typed on arrive after the snippet, in order, at any speed.

#include "AppTestServices.h"
#include "X11AppTest.h"
#include "app/CaptureServices.h"
#include "app/PasteServices.h"
#include "core/UTI.h"
#include "expansion/TextExpansionEngine.h"
#include "fakes/XvfbSession.h"
#include "settings/AppSettings.h"
#include "storage/ClipStoreSQLite.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

struct KeepTypingCase {
    const char* name;
    int keyDelayMs;
    // Over the direct-text limit, so it is pasted rather than typed.
    bool pasted;
};

class ExpansionEndToEndTest : public X11AppTest, public ::testing::WithParamInterface<KeepTypingCase> {
protected:
    void SetUp() override
    {
        X11AppTest::SetUp();
        if (HasFatalFailure()) return;
        const auto report = [this](const QString& message) { reports << message; };
        const AppServices services = x11AppServices(session->display());
        capture = std::make_unique<CaptureServices>(services, report, CaptureConfig::defaults(),
                                                    home.filePath(u"data"_qs));
        paste = std::make_unique<PasteServices>(*capture, services, report, AppSettings::defaults());
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(paste->textExpansion(), nullptr);
        ASSERT_FALSE(startTextWindow(target, displayEnvironment()).isEmpty());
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

    void addSnippet(const QString& text, const QString& abbreviation)
    {
        const QByteArray bytes = text.toUtf8();
        auto snippet = capture->store()->addSnippet(CapturedClip{ClipKind::text,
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
        ASSERT_TRUE(snippet.has_value());
        ASSERT_TRUE(capture->store()->setTextExpansion(snippet->id, abbreviation, true).has_value());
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

    // Waits until the window's text is `expected`; the text last seen.
    QString waitForTyped(const QString& expected)
    {
        QString last;
        if (QTest::qWaitFor([&] { return (last = typed()) == expected; }, 20000)) return expected;
        return last;
    }

    QStringList reports;
    std::unique_ptr<CaptureServices> capture;
    std::unique_ptr<PasteServices> paste;
    QProcess target;
};

TEST_P(ExpansionEndToEndTest, KeysTypedOnArriveAfterTheSnippetInOrder)
{
    const KeepTypingCase& run = GetParam();
    TextExpansionEngine* expansion = paste->textExpansion();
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
