// The program's see-through chrome on a real X display without a compositing manager (the suite's
// Xvfb runs openbox alone), as a user meets it over another program's window: presentation mode with
// the key pill and the click ripples on shows the pill of what is typed into that window and a ring
// where the pointer clicks; a delayed screenshot's countdown shows its number on a dark disc, not a
// black square; a screen recording with the same effects shows its countdown the same way, then
// the pill and a ring over the recorded region with nothing but the window around them.

#include "X11AppTest.h"
#include "capture/CaptureFileSettings.h"
#include "capture/ScreenCaptureSettings.h"
#include "hotkeys/HotkeyBinding.h"
#include "presentation/PresentationSettings.h"
#include "recordingtargets/RecordingSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

// A program that holds the keyboard as a passphrase prompt does: a small window that grabs the
// keyboard (and the pointer) once it shows and says "grabbed"; a line "release" on its input lets go,
// and it says "released".
QString keyboardGrabScript()
{
    return QStringLiteral(R"(import sys, tkinter
root = tkinter.Tk()
root.geometry("200x60+20+20")
def grab():
    try:
        root.grab_set_global()
    except tkinter.TclError:
        root.after(50, grab)
        return
    if root.grab_status() != "global":
        root.after(50, grab)
        return
    print("grabbed", flush=True)
def read(*_):
    if sys.stdin.readline().strip() == "release":
        root.grab_release()
        root.update()
        print("released", flush=True)
root.tk.createfilehandler(sys.stdin, tkinter.READABLE, read)
root.after(200, grab)
root.mainloop()
)");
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

// Whether a screenshot shows the key pill in `band` (its height, across the middle of the display
// or region): dark grey with white letters.
bool pillShows(const QImage& shot, const QRect& band)
{
    return !shot.isNull() && count(shot, band, isDarkGrey) > 300 && count(shot, band, isWhite) > 20;
}

// The pill's dark run on the middle row of `band`, from its first to its last pixel; none when the
// row holds none.
std::optional<std::pair<int, int>> pillRun(const QImage& shot, const QRect& band)
{
    const int row = band.center().y();
    int left = -1, right = -1;
    for (int x = band.left(); x <= band.right(); ++x) {
        if (!isDarkGrey(shot.pixel(x, row))) continue;
        if (left < 0) left = x;
        right = x;
    }
    if (left < 0) return std::nullopt;
    return std::pair{left, right};
}

// Types "Hello" until the pill in `band` shows (the keyboard watch may start a moment after the
// windows show), then three letters more: whether the pill, once at least three letters wide (so
// it grew letter by letter), has the window behind right beside it on its middle row, with no
// trace of the program's own window around it.
bool typedKeysShowCleanly(const std::function<QImage()>& screen, const QRect& band,
                          const std::function<bool()>& beforeTyping = {})
{
    const auto type = [](const QString& text) {
        const ChildRun run = runChild(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"60"_qs, text});
        return run.finished && run.exitCode == 0;
    };
    bool shown = false;
    for (int round = 0; round < 5 && !shown; ++round) {
        if (beforeTyping && !beforeTyping()) return false;
        if (!type(u"Hello"_qs)) return false;
        shown = QTest::qWaitFor([&] { return pillShows(screen(), band); }, 1000);
    }
    if (!shown || !type(u"abc"_qs)) return false;
    // A pill of three letters is their width and its padding of 28; one of a letter is 44.
    constexpr int kThreeLettersWide = 54;
    QImage shot;
    std::optional<std::pair<int, int>> run;
    if (!QTest::qWaitFor(
            [&] {
                shot = screen();
                run = pillShows(shot, band) ? pillRun(shot, band) : std::nullopt;
                return run && run->second - run->first + 1 >= kThreeLettersWide;
            },
            2000))
        return false;
    const int row = band.center().y();
    return run->first > band.left() && run->second < band.right() &&
           isColoured(shot.pixel(run->first - 1, row)) && isColoured(shot.pixel(run->second + 1, row));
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

    // Waits for the countdown's badge around `centre` and checks it as the screen shows it: the
    // number in white on a dark grey disc 96 across, the window behind in the corners of its 152
    // square.
    void expectCountdownBadge(QPoint centre) const
    {
        using namespace chrome_without_compositor_end_to_end_detail;
        const QRect badge(centre - QPoint(76, 76), QSize(152, 152));
        const QRect disc(centre - QPoint(48, 48), QSize(96, 96));
        QImage shot;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shot = screen();
                return !shot.isNull() && count(shot, disc, isDarkGrey) > 0;
            },
            10000))
            << failureContext().toStdString();
        EXPECT_GT(count(shot, disc, isDarkGrey), 3000);
        EXPECT_GT(count(shot, disc, isWhite), 40) << "the number";
        EXPECT_EQ(count(shot, badge, isBlack), 0) << "no black square around the disc";
        for (const QPoint corner : {badge.topLeft() + QPoint(4, 4), badge.bottomRight() - QPoint(4, 4)})
            EXPECT_TRUE(isColoured(shot.pixel(corner))) << corner.x() << "," << corner.y();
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
    EXPECT_TRUE(typedKeysShowCleanly(screen, kPillBand, [&] { return activateWindow(typingWindow); }))
        << failureContext().toStdString();
    EXPECT_TRUE(typed().startsWith(u"Hello"_qs)) << typed().toStdString();
    EXPECT_EQ(count(screen(), kPillBand, isBlack), 0) << "no black where the pill is clear";

    // Once the pill has faded (1.2 s after the last key, then 0.35 s) every pixel it took shows the
    // window behind again: nothing of its shape stays on the screen.
    constexpr QRect kPillArea{kPillBand.left(), 800 - 26 - 34 - 2, kPillBand.width(), 34 + 4};
    QImage afterFade;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            afterFade = screen();
            return !afterFade.isNull() &&
                   count(afterFade, kPillArea, isColoured) == kPillArea.width() * kPillArea.height();
        },
        6000))
        << count(afterFade, kPillArea, isBlack) << " black and "
        << kPillArea.width() * kPillArea.height() - count(afterFade, kPillArea, isColoured)
        << " other pixels where the pill was\n"
        << failureContext().toStdString();

    // A click: a yellow ring around it while it grows (half a second). A busy machine may take the
    // screenshot too late: the click is made again until one shows it.
    const QRect aroundClick(kClick - QPoint(30, 30), QSize(61, 61));
    bool ringed = false;
    QImage ring;
    for (int round = 0; round < 8 && !ringed; ++round) {
        ASSERT_TRUE(xdotool({u"mousemove"_qs, QString::number(kClick.x()), QString::number(kClick.y()),
                             u"click"_qs, u"1"_qs}));
        ring = screen();
        ringed = count(ring, aroundClick, isYellow) > 12;
    }
    EXPECT_TRUE(ringed) << failureContext().toStdString();
    // Solid, with nothing black beside its line: the window's shape is what it draws.
    EXPECT_EQ(count(ring, aroundClick, isBlack), 0) << "a black ring around the yellow one";

    // Once the ring is gone the coloured window shows there again, without a trace.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return count(screen(), aroundClick, isColoured) == aroundClick.width() * aroundClick.height();
        },
        10000));
}

// While another program holds the keyboard (a passphrase prompt), typed characters do not show on
// the pill. The sentinel: once the grab is let go, a letter typed at once joins the pill's text when
// the letters before it showed ("QZHW", four letters wide; typed in lower case, since a Shift
// press shows on its own and ends the run) and stands alone when they did not (one).
TEST_F(ChromeWithoutCompositorEndToEndTest, KeysTypedWhileAnotherProgramHoldsTheKeyboardDoNotShow)
{
    using namespace chrome_without_compositor_end_to_end_detail;
    if (HasFatalFailure()) return;
    ASSERT_TRUE(showColouredWindow(kColoured)) << "the coloured window did not show";
    const QString typingWindow = startTarget();
    ASSERT_FALSE(typingWindow.isEmpty());
    storeRecord<PresentationSettings>([](PresentationSettings& presentation) {
        presentation.startsAnnotating = false;
        presentation.effectKeyDisplay = true;
    });
    ASSERT_TRUE(startApplication({}, [](HotkeySettings& shortcuts) {
        shortcuts.presentation = kPresentation;
    })) << failureContext().toStdString();
    ASSERT_TRUE(press(u"ctrl+alt+p"_qs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return applicationShowsAWindow(); }, 20000))
        << failureContext().toStdString();
    // The keyboard watch runs: typed letters show; then the pill fades.
    ASSERT_TRUE(typedKeysShowCleanly(screen, kPillBand, [&] { return activateWindow(typingWindow); }))
        << failureContext().toStdString();
    const auto type = [](const QString& text) {
        const ChildRun run = runChild(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"60"_qs, text});
        return run.finished && run.exitCode == 0;
    };
    const auto pillGone = [&] {
        return QTest::qWaitFor([&] { return !pillShows(screen(), kPillBand); }, 6000);
    };

    // A letter typed within a second of the last one joins it on the pill (it holds 1.2 s): a
    // round that took longer proves nothing and is made again.
    constexpr qint64 kJoinMilliseconds = 1000;
    bool proven = false;
    for (int round = 0; round < 4 && !proven; ++round) {
        ASSERT_TRUE(pillGone()) << failureContext().toStdString();
        QProcess prompt;
        prompt.setProcessEnvironment(environment());
        prompt.start(u"python3"_qs, {u"-c"_qs, keyboardGrabScript()});
        QByteArray said;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                said += prompt.readAllStandardOutput();
                return said.contains("grabbed");
            },
            20000))
            << "the prompt did not grab the keyboard: " << prompt.readAllStandardError().toStdString();
        ASSERT_TRUE(type(u"qzh"_qs));
        QElapsedTimer sinceLastLetter;
        sinceLastLetter.start();
        prompt.write("release\n");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                said += prompt.readAllStandardOutput();
                return said.contains("released");
            },
            5000));
        ASSERT_TRUE(type(u"w"_qs));
        const bool inTime = sinceLastLetter.elapsed() < kJoinMilliseconds;
        prompt.kill();
        prompt.waitForFinished(5000);
        QImage shot;
        std::optional<std::pair<int, int>> run;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shot = screen();
                run = pillShows(shot, kPillBand) ? pillRun(shot, kPillBand) : std::nullopt;
                return run.has_value();
            },
            5000))
            << "the letter typed after the grab does not show\n"
            << failureContext().toStdString();
        // One letter's pill is 44 wide; the letters held back would have made it 30 wider at least.
        EXPECT_LT(run->second - run->first + 1, 60) << "the letters typed during the grab showed";
        proven = inTime;
    }
    EXPECT_TRUE(proven) << "no round typed its letters close enough together";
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
    expectCountdownBadge(kDisplayMiddle);
    if (HasFatalFailure()) return;

    // Once it has run out the region capture begins; Escape ends it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return output.contains("overlay: holding the keyboard and pointer"); }, 20000))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Escape"_qs));
}

TEST_F(ChromeWithoutCompositorEndToEndTest, ARecordingShowsItsCountdownThePillAndARing)
{
    using namespace chrome_without_compositor_end_to_end_detail;
    if (HasFatalFailure()) return;
    const QRect window(240, 200, 800, 500);
    const QPoint from(300, 260), to(900, 640);
    const QPoint regionMiddle = (from + to) / 2;
    ASSERT_TRUE(showColouredWindow(window)) << "the coloured window did not show";
    const QString saved = home.filePath(u"saved"_qs);
    ASSERT_TRUE(QDir().mkpath(saved));
    storeRecord<CaptureFileSettings>(
        [&](CaptureFileSettings& settings) { settings.saveFolderLegacyPath = saved; });
    storeRecord<RecordingSettings>([](RecordingSettings& recording) {
        recording.countdown = 3;
        recording.effectRipple = true;
        recording.effectKeyDisplay = true;
    });
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    // Record mode of the screenshot overlay, a region inside the window, started with Return.
    ASSERT_TRUE(press(u"ctrl+shift+2"_qs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return output.contains("overlay: holding the keyboard and pointer"); }, 20000))
        << failureContext().toStdString();
    ASSERT_TRUE(xdotool({u"key"_qs, u"r"_qs}));
    ASSERT_TRUE(drag(from, to));
    QTest::qWait(300);
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));

    // The countdown over the region's middle, then the recording.
    expectCountdownBadge(regionMiddle);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.contains("recording capture:"); }, 20000))
        << failureContext().toStdString();

    // Typed keys: the pill 26 above the region's bottom edge, in its middle, letter by letter wider.
    const QRect band(from.x() + 100, to.y() - 26 - 30, to.x() - from.x() - 200, 26);
    EXPECT_TRUE(typedKeysShowCleanly(screen, band)) << failureContext().toStdString();
    // Once faded, the pill leaves the window behind it as it was.
    const QRect pillArea(band.left(), to.y() - 26 - 34 - 2, band.width(), 34 + 4);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return count(screen(), pillArea, isColoured) == pillArea.width() * pillArea.height(); }, 6000))
        << "the pill's box stays after it faded\n"
        << failureContext().toStdString();

    const QPoint click(720, 380);
    const QRect aroundClick(click - QPoint(30, 30), QSize(61, 61));
    bool ringed = false;
    QImage ring;
    for (int round = 0; round < 8 && !ringed; ++round) {
        ASSERT_TRUE(xdotool(
            {u"mousemove"_qs, QString::number(click.x()), QString::number(click.y()), u"click"_qs, u"1"_qs}));
        ring = screen();
        ringed = count(ring, aroundClick, isYellow) > 12;
    }
    EXPECT_TRUE(ringed) << failureContext().toStdString();
    EXPECT_EQ(count(ring, aroundClick, isWhite), 0) << "none of the program's own window around the ring";

    // The recording shortcut stops it; the movie lands in the save folder.
    ASSERT_TRUE(press(u"super+shift+2"_qs));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !QDir(saved).entryList({u"*.mp4"_qs}, QDir::Files).isEmpty(); }, 30000))
        << failureContext().toStdString();
}

} // namespace tulvo::testing
