// The application itself, launched on a real display while another client's copy is on the
// clipboard: that copy is recorded once recording starts, exactly once, and an empty clipboard adds
// nothing.

#include "X11AppTest.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tulvo::testing {

class LaunchCopyEndToEndTest : public X11AppProcessTest {
protected:
    // Puts `text` on the clipboard with xclip, which goes on serving it in the background.
    static bool copy(const QByteArray& text)
    {
        const ChildRun run = runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-i"_qs}, text, 20.0,
                                      ChildOutput::discard);
        return run.finished && run.exitCode == 0;
    }

    // The text clip of the history that shows `text`, when there is one (a page of the history
    // carries the previews, which short texts are whole).
    std::optional<ClipItem> clipOf(const QByteArray& text) const
    {
        for (const ClipItem& clip : history())
            if (clip.kind == ClipKind::text && clip.preview == QString::fromUtf8(text)) return clip;
        return std::nullopt;
    }

    // The previews of the history, newest first, as standard strings so that failures print
    // readably.
    std::vector<std::string> historyTexts() const
    {
        std::vector<std::string> texts;
        for (const ClipItem& clip : history())
            texts.push_back(clip.preview.toStdString());
        return texts;
    }
};

TEST_F(LaunchCopyEndToEndTest, ACopyOnTheClipboardAsTheProgramLaunchesIsRecordedExactlyOnce)
{
    if (HasFatalFailure()) return;
    enum class When { beforeLaunch, asTheProcessStarts, never };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {
        {"copied before the launch", When::beforeLaunch},
        {"copied as the process starts", When::asTheProcessStarts},
        {"nothing on the clipboard", When::never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a fresh desktop and a fresh home: nobody owns the clipboard, no history.
        TearDown();
        output.clear();
        ASSERT_TRUE(session->reset().has_value());
        for (const char* folder : {"data", "config", "state", "cache"})
            ASSERT_TRUE(QDir(home.filePath(QString::fromLatin1(folder))).removeRecursively());

        const QByteArray launchCopy = QByteArray("copied at launch: ") + c.name;
        if (c.when == When::beforeLaunch) {
            ASSERT_TRUE(copy(launchCopy));
        }
        // The copy lands wherever the launch is then: before the clipboard is opened, or after it
        // and before recording starts, as the machine's load has it.
        bool copied = c.when == When::beforeLaunch;
        const QMetaObject::Connection started = QObject::connect(&application, &QProcess::started, [&] {
            if (c.when == When::asTheProcessStarts) copied = copy(launchCopy);
        });
        const bool launched = startApplication();
        QObject::disconnect(started);
        ASSERT_TRUE(launched) << failureContext().toStdString();

        if (c.when != When::never) {
            ASSERT_TRUE(copied);
            ASSERT_TRUE(QTest::qWaitFor([&] { return clipOf(launchCopy).has_value(); }, 60000))
                << ::testing::PrintToString(historyTexts()) << failureContext().toStdString();
        }

        // Copies are recorded in order: once the next copy is in, a second recording of the launch
        // copy would be too, as a newer use of the same row.
        const QByteArray later = "the next copy";
        ASSERT_TRUE(copy(later));
        ASSERT_TRUE(QTest::qWaitFor([&] { return clipOf(later).has_value(); }, 60000))
            << failureContext().toStdString();
        if (c.when == When::never) {
            EXPECT_EQ(historyTexts(), std::vector<std::string>{later.toStdString()});
            continue;
        }
        EXPECT_EQ(historyTexts(), (std::vector<std::string>{later.toStdString(), launchCopy.toStdString()}));
        const std::optional<ClipItem> recorded = clipOf(launchCopy);
        ASSERT_TRUE(recorded.has_value());
        EXPECT_EQ(recorded->lastUsedAt, recorded->createdAt) << "the launch copy was recorded again";
    }
}

} // namespace tulvo::testing
