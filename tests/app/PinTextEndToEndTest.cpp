// The program itself on a real display: a text copied by another client is pinned from the panel with
// the pin shortcut and floats as a window of the text pin's opening width; a click gives it the
// keyboard and Escape closes it.

#include "X11AppTest.h"

#include <QRect>

#include <algorithm>
#include <optional>
#include <vector>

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

    // The frame of the program's one visible window `width` wide, if there is one.
    std::optional<QRect> windowOfWidth(int width) const
    {
        const std::vector<QRect> frames = visibleFrames();
        const auto found =
            std::ranges::find_if(frames, [width](const QRect& frame) { return frame.width() == width; });
        if (found == frames.end()) return std::nullopt;
        return *found;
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
