// The program's see-through chrome on a real X display without a compositing manager (the suite's
// Xvfb runs openbox alone), as a user meets it: presentation mode with the key pill and the click
// ripples on shows the pill of what is typed into another program's window and a ring where the
// pointer clicks; a delayed screenshot's countdown shows its number on a dark disc over that
// program's window, not a black square.

#include "X11AppTest.h"
#include "capture/ScreenCaptureSettings.h"
#include "hotkeys/HotkeyBinding.h"
#include "presentation/PresentationSettings.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo::testing {

namespace chrome_without_compositor_end_to_end_detail {

// Ctrl+Alt+P starts and ends presentation mode, Ctrl+Alt+D takes a delayed screenshot (the key codes
// of the shared vocabulary).
constexpr GlobalHotkeyBinding kPresentation{35, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption};
constexpr GlobalHotkeyBinding kDelayed{2, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption};
// The display is 1280 × 800. Another program's window colours its lower middle, where the key pill
// shows (centred, 26 above the bottom edge, 34 high) and where the pointer clicks.
constexpr QRect kColoured{240, 440, 800, 340};
constexpr QRect kPillBand{440, 742, 400, 30};
constexpr QPoint kClick{900, 560};
// The countdown's badge: 152 across around the middle of the display, its disc 96 across.
constexpr QPoint kDisplayMiddle{640, 400};

// A window of its own program in one colour (the window manager's frame around it) that says
// "ready" once it shows.
QString colouredWindowScript(const QRect& frame)
{
    return QStringLiteral(R"(import tkinter
root = tkinter.Tk()
root.geometry("%1x%2+%3+%4")
root.configure(background="#3070c0")
root.after(300, lambda: print("ready", flush=True))
root.mainloop()
)")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y());
}

bool isColoured(QRgb pixel)
{
    return std::abs(qRed(pixel) - 0x30) < 12 && std::abs(qGreen(pixel) - 0x70) < 12 &&
           std::abs(qBlue(pixel) - 0xc0) < 12;
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 12 && qGreen(pixel) < 12 && qBlue(pixel) < 12;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 220 && qGreen(pixel) > 220 && qBlue(pixel) > 220;
}

// A dark grey that is neither the coloured window nor the black of a clear pixel nobody composites.
bool isDarkGrey(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return r > 20 && r < 90 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
}

// The yellow of the default effect colour.
bool isYellow(QRgb pixel)
{
    return qRed(pixel) > 220 && qGreen(pixel) > 170 && qGreen(pixel) < 230 && qBlue(pixel) < 60;
}

qint64 count(const QImage& shot, const QRect& area, bool (*matches)(QRgb))
{
    qint64 found = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += matches(shot.pixel(x, y));
    return found;
}

} // namespace chrome_without_compositor_end_to_end_detail

class ChromeWithoutCompositorEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        X11AppProcessTest::TearDown();
        if (coloured.state() != QProcess::NotRunning) {
            coloured.kill();
            coloured.waitForFinished(5000);
        }
    }

    // Shows the coloured window over `frame`; whether it showed.
    bool showColouredWindow(const QRect& frame)
    {
        coloured.setProcessEnvironment(environment());
        coloured.setProcessChannelMode(QProcess::MergedChannels);
        coloured.start(u"python3"_qs,
                       {u"-c"_qs, chrome_without_compositor_end_to_end_detail::colouredWindowScript(frame)});
        return QTest::qWaitFor([&] { return coloured.readAll().contains("ready"); }, 20000);
    }

    QProcess coloured;
};

TEST_F(ChromeWithoutCompositorEndToEndTest, PresentationShowsTheKeyPillAndAClickRing)
{
    using namespace chrome_without_compositor_end_to_end_detail;
    if (HasFatalFailure()) return;
    ASSERT_TRUE(showColouredWindow(kColoured)) << "the coloured window did not show";
    const QString typingWindow = startTarget();
    ASSERT_FALSE(typingWindow.isEmpty());
    storeRecord<PresentationSettings>([](PresentationSettings& presentation) {
        presentation.startsAnnotating = false;
        presentation.effectKeyDisplay = true;
        presentation.effectRipple = true;
    });
    ASSERT_TRUE(startApplication({}, [](HotkeySettings& shortcuts) {
        shortcuts.presentation = kPresentation;
    })) << failureContext().toStdString();
    const QImage before = screen();
    ASSERT_EQ(count(before, kPillBand, isColoured), kPillBand.width() * kPillBand.height());

    ASSERT_TRUE(press(u"ctrl+alt+p"_qs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return applicationShowsAWindow(); }, 20000))
        << failureContext().toStdString();

    // Typed into the other program: it gets every key, and the pill shows them over the display.
    // The keyboard watch may start a moment after the surfaces show: a round that shows no pill
    // types again.
    const auto pillShows = [&] {
        const QImage now = screen();
        return count(now, kPillBand, isDarkGrey) > 300 && count(now, kPillBand, isWhite) > 20;
    };
    bool shown = false;
    for (int round = 0; round < 5 && !shown; ++round) {
        ASSERT_TRUE(activateWindow(typingWindow));
        ASSERT_TRUE(xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"Hello"_qs}));
        shown = QTest::qWaitFor(pillShows, 1000);
    }
    EXPECT_TRUE(shown) << failureContext().toStdString();
    EXPECT_TRUE(typed().startsWith(u"Hello"_qs)) << typed().toStdString();
    EXPECT_EQ(count(screen(), kPillBand, isBlack), 0) << "no black where the pill is clear";

    // A click: a yellow ring around it while it grows (half a second). A busy machine may take the
    // screenshot too late: the click is made again until one shows it.
    const QRect aroundClick(kClick - QPoint(30, 30), QSize(61, 61));
    bool ringed = false;
    for (int round = 0; round < 8 && !ringed; ++round) {
        ASSERT_TRUE(xdotool({u"mousemove"_qs, QString::number(kClick.x()), QString::number(kClick.y()),
                             u"click"_qs, u"1"_qs}));
        ringed = count(screen(), aroundClick, isYellow) > 12;
    }
    EXPECT_TRUE(ringed) << failureContext().toStdString();

    // Once the ring is gone the coloured window shows there again, without a trace.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return count(screen(), aroundClick, isColoured) == aroundClick.width() * aroundClick.height();
        },
        10000));
}

TEST_F(ChromeWithoutCompositorEndToEndTest, TheCountdownShowsItsNumberOnADarkDisc)
{
    using namespace chrome_without_compositor_end_to_end_detail;
    if (HasFatalFailure()) return;
    const QRect middle(kDisplayMiddle - QPoint(200, 150), QSize(400, 300));
    ASSERT_TRUE(showColouredWindow(middle)) << "the coloured window did not show";
    storeRecord<ScreenCaptureSettings>(
        [](ScreenCaptureSettings& capture) { capture.screenshotDelaySeconds = 3; });
    ASSERT_TRUE(startApplication({}, [](HotkeySettings& shortcuts) {
        shortcuts.delayedScreenshot = kDelayed;
    })) << failureContext().toStdString();
    ASSERT_TRUE(xdotool({u"mousemove"_qs, u"100"_qs, u"100"_qs}));

    ASSERT_TRUE(press(u"ctrl+alt+d"_qs));
    // The badge's square: its corners are the coloured window, its disc dark grey with the white number.
    const QRect badge(kDisplayMiddle - QPoint(76, 76), QSize(152, 152));
    const QRect disc(kDisplayMiddle - QPoint(48, 48), QSize(96, 96));
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = screen();
            return !shot.isNull() && count(shot, disc, isDarkGrey) > 3000;
        },
        10000))
        << failureContext().toStdString();
    EXPECT_GT(count(shot, disc, isWhite), 40) << "the number";
    EXPECT_EQ(count(shot, badge, isBlack), 0) << "no black square around the disc";
    for (const QPoint corner : {badge.topLeft() + QPoint(4, 4), badge.bottomRight() - QPoint(4, 4)})
        EXPECT_TRUE(isColoured(shot.pixel(corner))) << corner.x() << "," << corner.y();

    // Once it has run out the region capture begins; Escape ends it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return output.contains("overlay: holding the keyboard and pointer"); }, 20000))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Escape"_qs));
}

} // namespace tulvo::testing
