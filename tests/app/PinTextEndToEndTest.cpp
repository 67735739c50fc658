// The program itself on a real display: a text copied by another client is pinned from the panel with
// the pin shortcut and floats as a window of the text pin's opening width; a click gives it the
// keyboard and Escape closes it.

#include "X11AppTest.h"

#include <QRect>

#include <optional>

namespace tulvo::testing {

class PinTextEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        if (copier.state() != QProcess::NotRunning) {
            copier.kill();
            copier.waitForFinished(5000);
        }
        X11AppProcessTest::TearDown();
    }

    static QString xdotoolOutput(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output) : QString();
    }

    // The frame of the program's one visible window `width` wide, if there is one.
    std::optional<QRect> windowOfWidth(int width) const
    {
        const QStringList windows = xdotoolOutput({u"search"_qs, u"--onlyvisible"_qs, u"--pid"_qs,
                                                   QString::number(application.processId())})
                                        .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& window : windows) {
            // "X=.. Y=.. WIDTH=.. HEIGHT=.." lines of --shell.
            QRect frame;
            for (const QString& line : xdotoolOutput({u"getwindowgeometry"_qs, u"--shell"_qs, window})
                                           .split(u'\n', Qt::SkipEmptyParts)) {
                const QString value = line.section(u'=', 1);
                if (line.startsWith(u"X="_qs)) frame.moveLeft(value.toInt());
                if (line.startsWith(u"Y="_qs)) frame.moveTop(value.toInt());
                if (line.startsWith(u"WIDTH="_qs)) frame.setWidth(value.toInt());
                if (line.startsWith(u"HEIGHT="_qs)) frame.setHeight(value.toInt());
            }
            if (frame.width() == width) return frame;
        }
        return std::nullopt;
    }

    QProcess copier;
};

TEST_F(PinTextEndToEndTest, ACopiedTextPinsAsATextWindowThatEscapeCloses)
{
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    copier.setProcessEnvironment(environment());
    copier.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-i"_qs});
    ASSERT_TRUE(copier.waitForStarted(10000));
    copier.write("A note to keep in view while typing elsewhere.");
    copier.closeWriteChannel();

    // A text pin opens 0.4 of the screen wide (512 on this 1280-wide display); nothing else of the
    // program is that wide.
    constexpr int kTextPinWidth = 512;
    ASSERT_FALSE(windowOfWidth(kTextPinWidth));
    std::optional<QRect> pin;
    ASSERT_TRUE(pinNewestClip([&] { return (pin = windowOfWidth(kTextPinWidth)).has_value(); }, 8, 8000))
        << "no text pin came on screen\n"
        << failureContext().toStdString();
    EXPECT_GE(pin->height(), 120);

    // A click gives it the keyboard; Escape closes it.
    const QPoint centre = pin->center();
    xdotool(
        {u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y()), u"click"_qs, u"1"_qs});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            xdotool({u"key"_qs, u"Escape"_qs});
            return QTest::qWaitFor([&] { return !windowOfWidth(kTextPinWidth); }, 2000);
        },
        20000))
        << "Escape did not close the text pin\n"
        << failureContext().toStdString();
}

} // namespace tulvo::testing
