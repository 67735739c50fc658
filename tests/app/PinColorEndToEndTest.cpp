// The program itself on a real display: a labelled colour copied by another client is pinned from
// the panel with the pin shortcut, shows as a swatch of its own colour, and a click on the swatch puts
// its hex code (without the label) on the clipboard, where another client reads it.

#include "X11AppTest.h"

#include <QImage>

#include <optional>

namespace tulvo::testing {

class PinColorEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        if (copier.state() != QProcess::NotRunning) {
            copier.kill();
            copier.waitForFinished(5000);
        }
        X11AppProcessTest::TearDown();
    }

    // The top left of the first `side` x `side` square of `colour` on `shot`; none when there is none.
    static std::optional<QPoint> square(const QImage& shot, QRgb colour, int side)
    {
        for (int y = 0; y + side <= shot.height(); y += side / 2)
            for (int x = 0; x + side <= shot.width(); ++x) {
                if (shot.pixel(x, y) != colour) continue;
                bool same = true;
                for (int py = 0; same && py < side; ++py)
                    for (int px = 0; same && px < side; ++px)
                        same = shot.pixel(x + px, y + py) == colour;
                if (same) return QPoint(x, y);
            }
        return std::nullopt;
    }

    static QString clipboardText()
    {
        const ChildRun read = runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-o"_qs});
        return read.finished && read.exitCode == 0 ? QString::fromUtf8(read.output) : QString();
    }

    QProcess copier;
};

TEST_F(PinColorEndToEndTest, AColourPinCopiesItsHexCodeOnAClick)
{
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    // Another client copies a labelled colour in lower case: what a click copies differs from it.
    const QString source = home.filePath(u"colour.txt"_qs);
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("sky: #3366ff");
    }
    copier.setProcessEnvironment(environment());
    copier.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-i"_qs, source});
    ASSERT_TRUE(copier.waitForStarted(10000));

    // The panel opens on the colour, the newest clip, and the pin shortcut pins it.
    constexpr QRgb kSky = qRgb(0x33, 0x66, 0xFF);
    constexpr int kSide = 24;
    std::optional<QPoint> at;
    ASSERT_TRUE(pinNewestClip([&] { return (at = square(screen(), kSky, kSide)).has_value(); }, 20, 3000))
        << "the colour pin never showed\n"
        << failureContext().toStdString();
    ASSERT_EQ(clipboardText(), u"sky: #3366ff"_qs);

    const QPoint inside = *at + QPoint(kSide / 2, kSide / 2);
    ASSERT_TRUE(xdotool(
        {u"mousemove"_qs, QString::number(inside.x()), QString::number(inside.y()), u"click"_qs, u"1"_qs}));
    EXPECT_TRUE(waitUntil([&] { return clipboardText() == u"#3366FF"_qs; }, 10.0))
        << "the clipboard holds: " << clipboardText().toStdString() << "\n"
        << failureContext().toStdString();
}

} // namespace tulvo::testing
