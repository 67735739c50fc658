// The program itself on a real display: a picture copied by another client is pinned from the
// panel with the pin shortcut, and the pin floats above a Tk window showing the picture's own pixels;
// Ctrl+wheel zooms it, a click gives it the keyboard and Escape then closes it, and pinned again and
// faded to nothing it lets clicks through to the Tk window.

#include "X11AppTest.h"

#include <QDir>
#include <QImage>

#include <optional>

namespace tulvo::testing {

namespace pin_end_to_end_test {

// Four coloured quarters, so a shifted or scaled copy cannot pass for the picture.
QImage quarters(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= halfWidth;
            const bool bottom = y >= halfHeight;
            picture.setPixel(x, y,
                             right ? (bottom ? qRgb(240, 200, 20) : qRgb(30, 90, 220))
                                   : (bottom ? qRgb(20, 170, 80) : qRgb(210, 40, 50)));
        }
    return picture;
}

// A Tk window over the whole screen that prints "clicked X Y" for every click it gets.
QString tkScript()
{
    return uR"(
import sys, tkinter
root = tkinter.Tk()
root.title("pin-backdrop")
root.geometry("1920x1080+0+0")
root.configure(background="#808080")
def clicked(event):
    print("clicked", event.x_root, event.y_root, flush=True)
root.bind("<Button-1>", clicked)
root.mainloop()
)"_qs;
}

} // namespace pin_end_to_end_test

class PinEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        for (QProcess* process : {&backdrop, &copier}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
        X11AppProcessTest::TearDown();
    }

    // Whether `picture` shows on `shot` at its own size with its top-left corner at `at`, compared
    // inside a margin that leaves out rounded corners and outlines.
    static bool showsAt(const QImage& shot, const QImage& picture, QPoint at, int margin)
    {
        if (!QRect(QPoint(0, 0), shot.size()).contains(QRect(at, picture.size()))) return false;
        for (int py = margin; py < picture.height() - margin; ++py)
            for (int px = margin; px < picture.width() - margin; ++px)
                if (shot.pixel(at.x() + px, at.y() + py) != picture.pixel(px, py)) return false;
        return true;
    }

    // Where the pin of `picture` is: a window of the application's own at the picture's size that
    // shows the picture's pixels. The pixels alone do not tell the pin: the panel's preview shows the
    // very same ones, and they stay on the screen for a moment after the panel has gone, until the
    // window beneath has drawn itself again.
    std::optional<QRect> pinFrame(const QImage& picture, int margin) const
    {
        const std::vector<QRect> frames = visibleFrames();
        const QImage shot = screen();
        for (const QRect& frame : frames)
            if (frame.size() == picture.size() && showsAt(shot, picture, frame.topLeft(), margin))
                return frame;
        return std::nullopt;
    }

    QProcess backdrop;
    QProcess copier;
};

TEST_F(PinEndToEndTest, APinnedPictureFloatsAboveATkWindowWithItsOwnPixelsZoomsAndFadesToLetClicksThrough)
{
    using namespace pin_end_to_end_test;
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    // The backdrop: a Tk window over the whole screen, in front.
    backdrop.setProcessEnvironment(environment());
    backdrop.start(u"python3"_qs, {u"-c"_qs, tkScript()});
    ASSERT_TRUE(backdrop.waitForStarted(10000));
    // Tk names no process on its window: it is found by its title.
    const ChildRun found = runChild(
        u"xdotool"_qs, {u"search"_qs, u"--sync"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"pin-backdrop"_qs});
    const QString backdropWindow = QString::fromUtf8(found.output).split(u'\n', Qt::SkipEmptyParts).value(0);
    ASSERT_FALSE(backdropWindow.isEmpty());
    ASSERT_TRUE(activateWindow(backdropWindow));

    // Another client copies a picture; the history records it.
    const QImage picture = quarters(QSize(240, 160));
    const QString file = home.filePath(u"picture.png"_qs);
    ASSERT_TRUE(picture.save(file, "PNG"));
    copier.setProcessEnvironment(environment());
    copier.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"image/png"_qs, u"-i"_qs, file});
    ASSERT_TRUE(copier.waitForStarted(10000));

    // The panel opens on the picture, the newest clip, and the pin shortcut pins it.
    constexpr int kMargin = 12;
    const auto pinPicture = [&]() -> std::optional<QRect> {
        std::optional<QRect> frame;
        pinNewestClip([&] { return (frame = pinFrame(picture, kMargin)).has_value(); }, 20, 3000);
        return frame;
    };
    std::optional<QRect> pin = pinPicture();
    ASSERT_TRUE(pin) << "the pin never showed the picture's pixels\n" << failureContext().toStdString();
    QPoint centre = pin->topLeft() + QPoint(picture.width() / 2, picture.height() / 2);

    // Ctrl+wheel over the pin zooms it: its red quarter covers more and more of the screen (counted
    // over the whole screen, so the zoom display above the pin does not matter).
    const QRgb red = picture.pixel(0, 0);
    const auto redArea = [&](const QImage& shot) {
        qint64 count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                count += line[x] == red;
        }
        return count;
    };
    // The pin's area is counted once it is the only place the picture shows.
    qint64 before = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shot = screen();
            before = shot.isNull() ? 0 : redArea(shot);
            return before > 0 && before == redArea(shot.copy(*pin));
        },
        10.0))
        << "the picture shows elsewhere than in its pin";
    ASSERT_TRUE(xdotool({u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y())}));
    ASSERT_TRUE(waitUntil(
        [&] {
            xdotool({u"keydown"_qs, u"ctrl"_qs, u"click"_qs, u"4"_qs, u"keyup"_qs, u"ctrl"_qs});
            return waitUntil([&] { return redArea(screen()) > before * 3 / 2; }, 2.0);
        },
        30.0))
        << "Ctrl+wheel did not zoom the pin";

    // While it shows, the pin takes a click at its centre: of that click and one beside the pin, only
    // the second reaches the Tk window (which answers in order, so when the second is told, the first
    // would have been told before it).
    QByteArray told;
    const auto tellsClickAt = [&](QPoint point) {
        backdrop.waitForReadyRead(50);
        told += backdrop.readAllStandardOutput();
        return told.contains(QStringLiteral("clicked %1 %2").arg(point.x()).arg(point.y()).toUtf8());
    };
    const QPoint beside(4, screen().height() - 4);
    ASSERT_TRUE(xdotool({u"click"_qs, u"1"_qs}));
    ASSERT_TRUE(
        xdotool({u"mousemove"_qs, QString::number(beside.x()), QString::number(beside.y()), u"click"_qs,
                 u"1"_qs, u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y())}));
    ASSERT_TRUE(waitUntil([&] { return tellsClickAt(beside); }, 10.0)) << told.toStdString();
    EXPECT_FALSE(tellsClickAt(centre)) << "a click went through the pin while it showed";

    // The click gave the pin the keyboard: Escape closes it, and the Tk window shows again where it
    // was. The picture is then pinned anew for the fading.
    // It is clicked away from the first click, so that the two never make a double click, which
    // closes a pin by itself.
    const QRgb backdropGray = qRgb(128, 128, 128);
    const QPoint keyClick = centre + QPoint(40, 30);
    ASSERT_TRUE(xdotool({u"mousemove"_qs, QString::number(keyClick.x()), QString::number(keyClick.y()),
                         u"click"_qs, u"1"_qs}));
    ASSERT_TRUE(xdotool({u"key"_qs, u"Escape"_qs}));
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shot = screen();
            return !shot.isNull() && redArea(shot) == 0 && shot.pixel(centre) == backdropGray;
        },
        10.0))
        << "Escape did not close the pin\n"
        << failureContext().toStdString();
    EXPECT_FALSE(tellsClickAt(keyClick)) << "the click that gave the pin the keyboard went through it";
    // The new pin may sit where the old one sat: only clicks told from now on count below.
    told.clear();
    pin = pinPicture();
    ASSERT_TRUE(pin) << "the picture could not be pinned again\n" << failureContext().toStdString();
    centre = pin->topLeft() + QPoint(picture.width() / 2, picture.height() / 2);
    ASSERT_TRUE(xdotool({u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y())}));

    // Ctrl+Shift+wheel fades it; at 0 % a click passes through it into the Tk window beneath. A
    // wheel notch fades by half a percent, so each round turns more notches than a whole fade
    // takes. The clicks of two rounds are seconds apart: never a double-click, which closes a pin.
    ASSERT_TRUE(waitUntil(
        [&] {
            xdotool({u"keydown"_qs, u"ctrl"_qs, u"keydown"_qs, u"shift"_qs, u"click"_qs, u"--repeat"_qs,
                     u"220"_qs, u"--delay"_qs, u"1"_qs, u"5"_qs, u"keyup"_qs, u"shift"_qs, u"keyup"_qs,
                     u"ctrl"_qs});
            xdotool({u"click"_qs, u"1"_qs});
            return waitUntil([&] { return tellsClickAt(centre); }, 3.0);
        },
        60.0))
        << "a click on the faded pin never reached the window beneath\n"
        << failureContext().toStdString();
}

} // namespace tulvo::testing
