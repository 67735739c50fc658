// Scrolling capture as a user takes it on a real X display with a window manager and no compositor:
// a window shows a tall document of known rows and scrolls it by wheel lines; the screenshot
// shortcut opens the overlay, L switches it to scrolling capture, a drag picks a region of the
// document, and either automatic scrolling runs to the document's end or the user scrolls by hand
// right after the pick and presses Return. The PNG on the clipboard is exactly the document's rows
// under the region, from the first view to the last, and the history holds one screenshot.

#include "X11AppTest.h"
#include "core/Clock.h"
#include "core/SearchQuery.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeyBinding.h"
#include "scrollcapture/ScrollCaptureSettings.h"
#include "storage/ClipStoreSQLite.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace scroll_capture_end_to_end_detail {

// The document: rows of 20 pixels, each a bar of its own colour and width on the left and a small
// box of another colour on the right, on white; one wheel line scrolls one row.
constexpr int kRows = 150;
constexpr int kRowHeight = 20;
constexpr int kWidth = 400;
constexpr int kViewHeight = 360;
// Where the document's window lies (kept out of the window manager's hands).
constexpr QPoint kWindowAt{100, 80};

QRgb rowColour(int row)
{
    return qRgb((row * 37) % 200 + 30, (row * 91) % 200 + 30, (row * 53) % 200 + 30);
}

int barWidth(int row)
{
    return 40 + (row * 73) % 330;
}

int boxLeft(int row)
{
    return kWidth - 20 - (row * 17) % 60;
}

// The document's pixel at (x, y).
QRgb documentPixel(int x, int y)
{
    const int row = y / kRowHeight;
    if (x >= boxLeft(row) && x < kWidth - 10 && y >= row * kRowHeight + 4 && y < row * kRowHeight + 16)
        return rowColour(row * 3 + 1);
    if (x < barWidth(row)) return rowColour(row);
    return qRgb(255, 255, 255);
}

// How the document paints itself again once the overlay has uncovered it.
struct Repaint {
    // Seconds it draws nothing at all, as a busy program (its window shows its white background).
    double lateBy = 0;
    // Seconds its lower half stays white while its top shows at once, as a browser paints.
    double lowerHalfLateBy = 0;
};

// The same document as a Tk canvas. It tells each view it scrolls to ("at <top row>") and when it
// has painted itself again after being uncovered ("painted").
QString documentScript(Repaint repaint = {})
{
    return QStringLiteral(R"(import time
import tkinter as tk
ROWS, ROW_H, W, H = {rows}, {rowHeight}, {width}, {height}
def colour(i):
    return '#%02x%02x%02x' % ((i * 37) % 200 + 30, (i * 91) % 200 + 30, (i * 53) % 200 + 30)
root = tk.Tk()
root.overrideredirect(True)
root.geometry('%dx%d+{x}+{y}' % (W, H))
c = tk.Canvas(root, width=W, height=H, bg='white', highlightthickness=0, yscrollincrement=ROW_H,
              scrollregion=(0, 0, W, ROWS * ROW_H))
c.pack()
for i in range(ROWS):
    c.create_rectangle(0, i * ROW_H, 40 + (i * 73) % 330, (i + 1) * ROW_H, fill=colour(i), outline='')
    c.create_rectangle(W - 20 - (i * 17) % 60, i * ROW_H + 4, W - 10, i * ROW_H + 16, fill=colour(i * 3 + 1), outline='')
def scroll(lines):
    c.yview_scroll(lines, 'units')
    print('at %d' % (int(c.canvasy(0)) // ROW_H), flush=True)
c.bind_all('<Button-4>', lambda e: scroll(-1))
c.bind_all('<Button-5>', lambda e: scroll(1))
cover = c.create_rectangle(0, 0, W, ROWS * ROW_H, fill='white', outline='', state='hidden')
def uncovered():
    c.itemconfigure(cover, state='hidden')
    print('painted', flush=True)
def exposed(e):
    # Only the whole window uncovered (the overlay gone), not a strip beside a bar.
    if e.height < H // 2:
        return
    if {lateBy} > 0:
        time.sleep({lateBy})
        root.after_idle(lambda: print('painted', flush=True))
    if {lowerHalfLateBy} > 0:
        c.coords(cover, 0, c.canvasy(H // 2), W, ROWS * ROW_H)
        c.itemconfigure(cover, state='normal')
        root.after(int({lowerHalfLateBy} * 1000), uncovered)
root.update()
c.bind('<Expose>', exposed)
print('shown', flush=True)
root.mainloop()
)")
        .replace(u"{rows}"_qs, QString::number(kRows))
        .replace(u"{rowHeight}"_qs, QString::number(kRowHeight))
        .replace(u"{width}"_qs, QString::number(kWidth))
        .replace(u"{height}"_qs, QString::number(kViewHeight))
        .replace(u"{x}"_qs, QString::number(kWindowAt.x()))
        .replace(u"{y}"_qs, QString::number(kWindowAt.y()))
        .replace(u"{lateBy}"_qs, QString::number(repaint.lateBy))
        .replace(u"{lowerHalfLateBy}"_qs, QString::number(repaint.lowerHalfLateBy));
}

} // namespace scroll_capture_end_to_end_detail

class ScrollCaptureEndToEndTest : public X11AppProcessTest {
protected:
    void TearDown() override
    {
        if (document.state() != QProcess::NotRunning) {
            document.kill();
            document.waitForFinished(5000);
        }
        X11AppProcessTest::TearDown();
    }

    static bool eventually(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        return QTest::qWaitFor(condition, milliseconds);
    }

    static QImage clipboardImage()
    {
        const ChildRun run =
            runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"image/png"_qs, u"-o"_qs});
        if (!run.finished || run.exitCode != 0) return {};
        return QImage::fromData(run.output, "PNG");
    }

    // Starts the document; false (with a failure) when it does not show.
    void showDocument(scroll_capture_end_to_end_detail::Repaint repaint = {})
    {
        using namespace scroll_capture_end_to_end_detail;
        QFile script(home.filePath(u"document.py"_qs));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(documentScript(repaint).toUtf8());
        script.close();
        document.setProcessEnvironment(environment());
        document.start(u"python3"_qs, {script.fileName()});
        ASSERT_TRUE(document.waitForStarted(10000));
        ASSERT_TRUE(eventually([&] {
            document.waitForReadyRead(100);
            documentOutput += document.readAllStandardOutput();
            return documentOutput.contains("shown") || document.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(document.state(), QProcess::Running) << document.readAllStandardError().toStdString();
    }

    // Starts the application, opens the overlay with the screenshot shortcut, switches it to
    // scrolling capture and drags the region: 380 x 340 pixels, 10 in from the document window's
    // left and top edges. The pointer ends inside it, where the wheel reaches the document.
    void pickRegion()
    {
        using namespace scroll_capture_end_to_end_detail;
        ASSERT_TRUE(startApplication()) << failureContext().toStdString();
        const QString shortcut = hotkey_binding::displayName(HotkeySettings::kDefaultScreenshotHotkey);
        ASSERT_TRUE(output.contains("hotkey " + shortcut.toUtf8() + " registered: true"))
            << failureContext().toStdString();

        ASSERT_TRUE(xdotool({u"mousemove"_qs, u"5"_qs, u"5"_qs}));
        const qsizetype held = output.count("overlay: holding the keyboard and pointer");
        ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, shortcut.toLower()}));
        ASSERT_TRUE(eventually([&] {
            return output.count("overlay: holding the keyboard and pointer") > held;
        })) << failureContext().toStdString();
        ASSERT_TRUE(xdotool({u"key"_qs, u"l"_qs}));

        const QPoint from = kWindowAt + QPoint(10, 10);
        const QPoint to = from + QPoint(380, 340);
        ASSERT_TRUE(xdotool({u"mousemove"_qs, QString::number(from.x()), QString::number(from.y()),
                             u"mousedown"_qs, u"1"_qs, u"mousemove"_qs, u"300"_qs, u"300"_qs, u"mousemove"_qs,
                             QString::number(to.x()), QString::number(to.y()), u"mouseup"_qs, u"1"_qs,
                             u"mousemove"_qs, u"300"_qs, u"300"_qs}));
    }

    // Turns the wheel down a notch at a time, each once the document has told the view it moved to,
    // until it is at `line`; a notch that reached no window (the overlay still going on a loaded
    // machine) is turned again. False when the document does not get there.
    bool turnDownTo(int line)
    {
        const auto views = [&] {
            document.waitForReadyRead(10);
            documentOutput += document.readAllStandardOutput();
            return documentOutput.count("at ");
        };
        const QByteArray target = "at " + QByteArray::number(line) + "\n";
        for (int turn = 0; turn < 3 * line + 10 && !documentOutput.contains(target); ++turn) {
            const qsizetype before = views();
            if (!xdotool({u"click"_qs, u"5"_qs})) return false;
            (void)QTest::qWaitFor([&] { return views() > before; }, 1000);
        }
        return documentOutput.contains(target);
    }

    // The one screenshot the session left in the history, and the PNG it put on the clipboard.
    void capturedImage(QImage& image)
    {
        std::vector<ClipItem> clips;
        ASSERT_TRUE(eventually([&] { return !(clips = history()).empty(); }, 90000))
            << failureContext().toStdString();
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].kind, ClipKind::image);
        EXPECT_EQ(clips[0].subkind, ClipSubkind::screenshot);
        ASSERT_TRUE(eventually([&] { return !(image = clipboardImage()).isNull(); }))
            << failureContext().toStdString();
        image = image.convertToFormat(QImage::Format_RGB32);
    }

    // The rows of `image` that are not the document's rows from `firstRow` on, in the region's
    // columns; the first three are reported.
    static int wrongRows(const QImage& image, int firstRow)
    {
        using namespace scroll_capture_end_to_end_detail;
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool same = true;
            for (int x = 0; x < image.width() && same; ++x)
                same = (image.pixel(x, y) | 0xff000000) == documentPixel(x + 10, y + firstRow);
            if (!same && ++wrong <= 3)
                ADD_FAILURE() << "row " << y << " is not document row " << y + firstRow;
        }
        return wrong;
    }

    QProcess document;
    QByteArray documentOutput;
};

TEST_F(ScrollCaptureEndToEndTest, AutomaticScrollingCopiesTheDocumentsRowsUnderTheRegionAndKeepsOneScreenshot)
{
    using namespace scroll_capture_end_to_end_detail;
    if (HasFatalFailure()) return;
    showDocument();
    if (HasFatalFailure()) return;
    storeRecord<ScrollCaptureSettings>([](ScrollCaptureSettings& settings) { settings.autoScroll = true; });
    pickRegion();
    if (HasFatalFailure()) return;

    // At the document's end two steps move nothing and the session finishes by itself.
    QImage image;
    capturedImage(image);
    if (HasFatalFailure()) return;
    // From the first view's top row (10) to the last view's bottom row (the document's end less the
    // 10 rows of the window below the region).
    const int firstRow = 10;
    const int lastRow = kRows * kRowHeight - (kViewHeight - 10 - 340);
    ASSERT_EQ(image.size(), QSize(380, lastRow - firstRow));
    EXPECT_EQ(wrongRows(image, firstRow), 0);
}

TEST_F(ScrollCaptureEndToEndTest, ScrollingByHandRightAfterThePickCopiesTheRowsSeenFromTheFirstView)
{
    using namespace scroll_capture_end_to_end_detail;
    if (HasFatalFailure()) return;
    // The document draws itself a quarter of a second after the overlay uncovers it: until then the
    // region shows its plain white background.
    showDocument({.lateBy = 0.25});
    if (HasFatalFailure()) return;
    storeRecord<ScrollCaptureSettings>([](ScrollCaptureSettings& settings) { settings.autoScroll = false; });
    pickRegion();
    if (HasFatalFailure()) return;

    constexpr int kLines = 40;
    ASSERT_TRUE(
        xdotool({u"click"_qs, u"--repeat"_qs, QString::number(kLines), u"--delay"_qs, u"60"_qs, u"5"_qs}));
    ASSERT_TRUE(eventually([&] {
        document.waitForReadyRead(100);
        documentOutput += document.readAllStandardOutput();
        return documentOutput.contains("at " + QByteArray::number(kLines) + "\n");
    })) << documentOutput.toStdString();
    // The session's ticks take the last view (several a second) before Return ends it.
    QTest::qWait(700);
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));

    QImage image;
    capturedImage(image);
    if (HasFatalFailure()) return;
    // One document row after another, from the first view the document drew (the wheel may have
    // moved it a few lines while it was drawing; not half the lines) past the first view.
    ASSERT_EQ(image.width(), 380);
    std::optional<int> firstRow;
    for (int line = 0; line < kLines / 2 && !firstRow; ++line) {
        bool same = true;
        for (int x = 0; x < image.width() && same; ++x)
            same = (image.pixel(x, 0) | 0xff000000) == documentPixel(x + 10, 10 + line * kRowHeight);
        if (same) firstRow = 10 + line * kRowHeight;
    }
    ASSERT_TRUE(firstRow) << "the picture does not start with a view of the document near the picked one";
    EXPECT_GT(image.height(), 340 + kRowHeight) << "the rows scrolled into the region";
    EXPECT_LE(image.height(), 10 + 340 + kLines * kRowHeight - *firstRow);
    EXPECT_EQ(wrongRows(image, *firstRow), 0);
}

// Scrolled by hand to the document's very end, the session takes a pause there for a pause; wheel
// turns against the end, which move nothing, tell it that the end is reached, and the bar says so.
TEST_F(ScrollCaptureEndToEndTest, WheelTurnsThatMoveNothingAtTheEndShowTheEndAndAPauseDoesNot)
{
    using namespace scroll_capture_end_to_end_detail;
    if (HasFatalFailure()) return;
    showDocument();
    if (HasFatalFailure()) return;
    storeRecord<ScrollCaptureSettings>([](ScrollCaptureSettings& settings) { settings.autoScroll = false; });
    pickRegion();
    if (HasFatalFailure()) return;

    const auto documentSays = [&](const QByteArray& line) {
        return eventually([&] {
            document.waitForReadyRead(50);
            documentOutput += document.readAllStandardOutput();
            return documentOutput.count(line);
        });
    };
    // Down to the last view, every notch moving the document one row.
    const int lastTop = kRows - kViewHeight / kRowHeight;
    ASSERT_TRUE(
        xdotool({u"click"_qs, u"--repeat"_qs, QString::number(lastTop), u"--delay"_qs, u"40"_qs, u"5"_qs}));
    ASSERT_TRUE(documentSays("at " + QByteArray::number(lastTop) + "\n")) << documentOutput.toStdString();

    // The user pauses at the end: the session sees the region hold still and takes it for a pause.
    const QByteArray pause = "scroll capture: held still for";
    const QByteArray end = "scroll capture: reached the end";
    ASSERT_TRUE(eventually([&] { return output.contains(pause); })) << failureContext().toStdString();
    EXPECT_FALSE(output.contains(end)) << failureContext().toStdString();

    // Turns against the end move nothing: the end is reached.
    const qsizetype atEnd = documentOutput.count("at " + QByteArray::number(lastTop) + "\n");
    ASSERT_TRUE(xdotool({u"click"_qs, u"--repeat"_qs, u"3"_qs, u"--delay"_qs, u"60"_qs, u"5"_qs}));
    ASSERT_TRUE(eventually([&] {
        document.waitForReadyRead(50);
        documentOutput += document.readAllStandardOutput();
        return documentOutput.count("at " + QByteArray::number(lastTop) + "\n") >= atEnd + 3;
    })) << documentOutput.toStdString();
    EXPECT_TRUE(eventually([&] { return output.contains(end); })) << failureContext().toStdString();

    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));
    QImage image;
    capturedImage(image);
    if (HasFatalFailure()) return;
    // The whole document under the region, from the picked view to the last.
    ASSERT_EQ(image.size(), QSize(380, kRows * kRowHeight - (kViewHeight - 10 - 340) - 10));
    EXPECT_EQ(wrongRows(image, 10), 0);
}

// Windows that paint themselves again slowly once the overlay leaves, scrolled by hand at once: the
// session starts from the view the user picked, so the picture holds every row from the picked
// view's top on, once and in order, to the last view.
struct SlowPaintCase {
    const char* name;
    scroll_capture_end_to_end_detail::Repaint repaint;
};

class ScrollCaptureSlowPaintTest : public ScrollCaptureEndToEndTest,
                                   public ::testing::WithParamInterface<SlowPaintCase> {};

TEST_P(ScrollCaptureSlowPaintTest, ThePictureStartsWithThePickedViewAndHoldsEveryRowOnce)
{
    using namespace scroll_capture_end_to_end_detail;
    if (HasFatalFailure()) return;
    showDocument(GetParam().repaint);
    if (HasFatalFailure()) return;
    storeRecord<ScrollCaptureSettings>([](ScrollCaptureSettings& settings) { settings.autoScroll = false; });
    pickRegion();
    if (HasFatalFailure()) return;

    constexpr int kLines = 30;
    ASSERT_TRUE(turnDownTo(kLines)) << documentOutput.toStdString() << failureContext().toStdString();
    ASSERT_TRUE(eventually([&] {
        document.waitForReadyRead(100);
        documentOutput += document.readAllStandardOutput();
        return documentOutput.contains("painted");
    })) << documentOutput.toStdString();
    // The session's ticks take the last view (several a second) before Return ends it.
    QTest::qWait(700);
    ASSERT_TRUE(xdotool({u"key"_qs, u"Return"_qs}));

    QImage image;
    capturedImage(image);
    if (HasFatalFailure()) return;
    // The picked view's top is document row 10; the last view's bottom is kLines rows further down.
    ASSERT_EQ(image.width(), 380);
    EXPECT_EQ(image.height(), 340 + kLines * kRowHeight);
    EXPECT_EQ(wrongRows(image, 10), 0);
}

const SlowPaintCase kSlowPaints[] = {
    {"lower_half_60_ms_late", {.lowerHalfLateBy = 0.06}},
    {"lower_half_300_ms_late", {.lowerHalfLateBy = 0.3}},
    {"drawn_250_ms_late", {.lateBy = 0.25}},
};

INSTANTIATE_TEST_SUITE_P(Repaints, ScrollCaptureSlowPaintTest, ::testing::ValuesIn(kSlowPaints),
                         [](const ::testing::TestParamInfo<SlowPaintCase>& info) { return info.param.name; });

} // namespace tulvo::testing
