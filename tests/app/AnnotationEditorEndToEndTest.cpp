// The annotation editor as a user meets it on a real X display with a window manager: Annotate
// (Ctrl+E) on an image clip in the panel opens the editor window on the picture; an arrow dragged
// across it and the copy action (Return) put the marked-up picture on the clipboard and in the
// history, the original left as it was. A picture, or a picture file, another program copies is
// placed by one Ctrl+V.

#include "X11AppTest.h"
#include "core/Clock.h"
#include "core/SearchQuery.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "hotkeys/HotkeyBinding.h"
#include "storage/ClipStoreSQLite.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace tulvo::testing {

class AnnotationEditorEndToEndTest : public X11AppProcessTest {
protected:
    static constexpr QSize kPictureSize{400, 300};
    static inline const QColor kPictureColour{200, 200, 200};

    static QString xdotool(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output).trimmed() : QString();
    }
    static bool runs(const QStringList& arguments)
    {
        const ChildRun run = runChild(u"xdotool"_qs, arguments);
        return run.finished && run.exitCode == 0;
    }
    static bool eventually(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 20000);
    }

    // The PNG on the clipboard, decoded; null when there is none.
    static QImage clipboardImage()
    {
        const ChildRun run =
            runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"image/png"_qs, u"-o"_qs});
        if (!run.finished || run.exitCode != 0) return {};
        return QImage::fromData(run.output, "PNG");
    }

    // The active window's frame on the screen.
    static QRect activeWindowFrame()
    {
        const QString shell = xdotool({u"getactivewindow"_qs, u"getwindowgeometry"_qs, u"--shell"_qs});
        QRect frame;
        for (const QString& line : shell.split(u'\n')) {
            const auto value = [&](const QString& name) { return line.mid(name.size() + 1).toInt(); };
            if (line.startsWith(u"X="_qs)) frame.moveLeft(value(u"X"_qs));
            if (line.startsWith(u"Y="_qs)) frame.moveTop(value(u"Y"_qs));
            if (line.startsWith(u"WIDTH="_qs)) frame.setWidth(value(u"WIDTH"_qs));
            if (line.startsWith(u"HEIGHT="_qs)) frame.setHeight(value(u"HEIGHT"_qs));
        }
        return frame;
    }

    static int reddishPixels(const QImage& image)
    {
        int count = 0;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QColor colour = rgb.pixelColor(x, y);
                if (colour.red() > 200 && colour.green() < 120 && colour.blue() < 120) ++count;
            }
        return count;
    }

    static QByteArray pngOf(QSize size, const QColor& colour)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }

    // The screen's pixel at `point`; invalid when it cannot be read.
    QColor screenPixel(QPoint point) const
    {
        xcb_connection_t* conn = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
        QColor colour;
        if (!xcb_connection_has_error(conn)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                conn,
                xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(point.x()),
                              std::int16_t(point.y()), 1, 1, ~0u),
                nullptr);
            if (reply && xcb_get_image_data_length(reply) >= 4)
                colour = QColor::fromRgb(*reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply)) &
                                         0xFFFFFF);
            std::free(reply);
        }
        xcb_disconnect(conn);
        return colour;
    }

    static bool copyWithXclip(const QByteArray& png)
    {
        const ChildRun copy =
            runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"image/png"_qs, u"-i"_qs},
                     png, 20.0, ChildOutput::discard);
        return copy.finished && copy.exitCode == 0;
    }

    // Copies `path` as a file manager does: its URI in a URI list.
    static bool copyFileWithXclip(const QString& path)
    {
        const ChildRun copy = runChild(
            u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"text/uri-list"_qs, u"-i"_qs},
            QUrl::fromLocalFile(path).toEncoded() + "\r\n", 20.0, ChildOutput::discard);
        return copy.finished && copy.exitCode == 0;
    }

    // A red picture with a faint pattern, so it is not encoded in a few bytes.
    static QByteArray redPattern(QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, qRgb(255, (x * 7 + y * 13) % 50, (x * y) % 60));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }

    QString ownProcess() const { return QString::number(application.processId()); }

    // The program starts beside another application, which copies a grey picture: it becomes the
    // newest clip. From that application the panel opens on it and Ctrl+E opens the editor window;
    // `frame` is that window's frame once it is active.
    void openTheEditorOnACopiedPicture(QRect& frame, QSize pictureSize = kPictureSize)
    {
        const QString targetWindow = startTarget();
        ASSERT_FALSE(targetWindow.isEmpty());
        ASSERT_TRUE(startApplication()) << failureContext().toStdString();
        ASSERT_TRUE(copyWithXclip(pngOf(pictureSize, kPictureColour)));
        ASSERT_TRUE(eventually([&] { return history().size() == 1; })) << failureContext().toStdString();
        ASSERT_TRUE(activateWindow(targetWindow));
        ASSERT_TRUE(press(hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey).toLower()));
        ASSERT_TRUE(eventually([&] {
            return xdotool({u"getactivewindow"_qs, u"getwindowpid"_qs}) == ownProcess();
        })) << failureContext().toStdString();
        const QString panelWindow = xdotool({u"getactivewindow"_qs});
        ASSERT_TRUE(press(u"ctrl+e"_qs));
        ASSERT_TRUE(eventually([&] {
            if (xdotool({u"getactivewindow"_qs, u"getwindowpid"_qs}) != ownProcess()) return false;
            if (xdotool({u"getactivewindow"_qs}) == panelWindow) return false;
            frame = activeWindowFrame();
            return frame.width() >= 640 && frame.height() >= 460;
        })) << failureContext().toStdString();
    }
};

TEST_F(AnnotationEditorEndToEndTest, AnArrowDrawnInTheEditorOfAnImageClipIsCopiedAndKept)
{
    QRect frame;
    openTheEditorOnACopiedPicture(frame);
    if (HasFatalFailure()) return;

    // The arrow tool is chosen in a new editor: a drag across the middle of the picture draws one.
    const QPoint centre = frame.center() + QPoint(0, 26);
    const QPoint from = centre - QPoint(120, 40);
    const QPoint to = centre + QPoint(120, 40);
    ASSERT_TRUE(
        runs({u"mousemove"_qs, QString::number(from.x()), QString::number(from.y()), u"mousedown"_qs, u"1"_qs,
              u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y()), u"mousemove"_qs,
              QString::number(to.x()), QString::number(to.y()), u"mouseup"_qs, u"1"_qs}));
    ASSERT_TRUE(press(u"Return"_qs));

    std::vector<ClipItem> clips;
    ASSERT_TRUE(eventually([&] { return (clips = history()).size() == 2; }))
        << failureContext().toStdString();
    EXPECT_EQ(clips[0].kind, ClipKind::image);
    QImage copied;
    ASSERT_TRUE(eventually([&] {
        copied = clipboardImage();
        return !copied.isNull() && reddishPixels(copied) > 0;
    })) << failureContext().toStdString();
    EXPECT_EQ(copied.size(), kPictureSize);
    // The arrow is there; the picture around it is the original's.
    EXPECT_GT(reddishPixels(copied), 200);
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32).pixelColor(5, 5), kPictureColour);
    // The window is gone once it delivered.
    EXPECT_TRUE(eventually([&] {
        return xdotool({u"getactivewindow"_qs, u"getwindowpid"_qs}) != ownProcess();
    }));
}

TEST_F(AnnotationEditorEndToEndTest, APictureCopiedElsewhereIsPastedIntoTheEditorWithOneCtrlV)
{
    QRect frame;
    openTheEditorOnACopiedPicture(frame);
    if (HasFatalFailure()) return;

    // Another program copies a large red picture while the editor is open; one Ctrl+V, typed at once
    // and before anything was clicked, places it under the pointer (bounded and fitted to the
    // picture being marked up), and the copy action takes it along.
    const QPoint pointer = activeWindowFrame().center() + QPoint(0, 26);
    ASSERT_TRUE(runs({u"mousemove"_qs, QString::number(pointer.x()), QString::number(pointer.y())}));
    ASSERT_TRUE(copyWithXclip(redPattern(QSize(3000, 2000))));
    ASSERT_TRUE(press(u"ctrl+v"_qs));
    ASSERT_TRUE(eventually([&] { return screenPixel(pointer).red() == 255; }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Return"_qs));
    QImage copied;
    ASSERT_TRUE(eventually([&] {
        copied = clipboardImage();
        return !copied.isNull() && copied.size() == kPictureSize;
    })) << failureContext().toStdString();
    // 3000 x 2000 bounded to 800 x 533, shown at a quarter of that: half the picture's height at most.
    EXPECT_GT(reddishPixels(copied), 200 * 133 * 3 / 4);
    EXPECT_LE(reddishPixels(copied), 200 * 134);
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32).pixelColor(5, 5), kPictureColour);
}

TEST_F(AnnotationEditorEndToEndTest, APictureFileCopiedElsewhereIsPastedAndAFileThatIsNoPicturePlacesNothing)
{
    QRect frame;
    openTheEditorOnACopiedPicture(frame);
    if (HasFatalFailure()) return;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    };
    const QString broken = file(u"broken.png"_qs, "no picture in here");
    const QString picture = file(u"red.png"_qs, pngOf(QSize(80, 60), Qt::red));
    const QPoint pointer = activeWindowFrame().center() + QPoint(0, 26);
    ASSERT_TRUE(runs({u"mousemove"_qs, QString::number(pointer.x()), QString::number(pointer.y())}));

    // A file named like a picture that holds none: its paste places nothing. The picture file
    // pasted after it is read after it, so once that one shows, the first paste has run its course.
    ASSERT_TRUE(copyFileWithXclip(broken));
    ASSERT_TRUE(press(u"ctrl+v"_qs));
    ASSERT_TRUE(copyFileWithXclip(picture));
    ASSERT_TRUE(press(u"ctrl+v"_qs));
    ASSERT_TRUE(eventually([&] { return screenPixel(pointer) == QColor(Qt::red); }))
        << failureContext().toStdString();
    ASSERT_TRUE(press(u"Return"_qs));
    QImage copied;
    ASSERT_TRUE(eventually([&] {
        copied = clipboardImage();
        return !copied.isNull() && copied.size() == kPictureSize;
    })) << failureContext().toStdString();
    // One picture at its own size, the rest the original's.
    EXPECT_GT(reddishPixels(copied), 80 * 60 * 3 / 4);
    EXPECT_LE(reddishPixels(copied), 80 * 60);
    const QImage rgb = copied.convertToFormat(QImage::Format_RGB32);
    int others = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor colour = rgb.pixelColor(x, y);
            if (colour != kPictureColour && colour != QColor(Qt::red)) ++others;
        }
    EXPECT_EQ(others, 0);
}

// A picture larger than the screen opens an editor window that fits on it with the window manager's
// title bar and borders. The frame is measured as the server has it: the top-level window the window
// manager put the editor's window in, at its absolute place (xdotool reports a framed window's place
// shifted by the frame).
TEST_F(AnnotationEditorEndToEndTest, TheEditorOfAPictureLargerThanTheScreenFitsOnItWithItsFrame)
{
    QRect client;
    openTheEditorOnACopiedPicture(client, QSize(2400, 1600));
    if (HasFatalFailure()) return;
    const QString window = xdotool({u"getactivewindow"_qs});
    ASSERT_FALSE(window.isEmpty());
    const auto xwininfo = [](const QStringList& arguments) {
        const ChildRun run = runChild(u"xwininfo"_qs, arguments);
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output) : QString();
    };
    const auto field = [](const QString& info, const QString& name) -> std::optional<QString> {
        for (const QString& line : info.split(u'\n')) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(name)) return trimmed.mid(name.size()).trimmed().section(u' ', 0, 0);
        }
        return std::nullopt;
    };
    const auto idOf = [](const QString& text) { return text.toULongLong(nullptr, 0); };
    // Up the tree to the root's child: the frame.
    const auto frameWindow = [&]() -> QString {
        QString current = window;
        for (int depth = 0; depth < 8; ++depth) {
            const QString tree = xwininfo({u"-tree"_qs, u"-id"_qs, current});
            const auto root = field(tree, u"Root window id:"_qs);
            const auto parent = field(tree, u"Parent window id:"_qs);
            if (!root || !parent) return {};
            if (idOf(*parent) == idOf(*root)) return current;
            current = *parent;
        }
        return {};
    };
    const auto placeOf = [&](const QString& id) -> QRect {
        const QString info = xwininfo({u"-id"_qs, id});
        const auto x = field(info, u"Absolute upper-left X:"_qs);
        const auto y = field(info, u"Absolute upper-left Y:"_qs);
        const auto width = field(info, u"Width:"_qs);
        const auto height = field(info, u"Height:"_qs);
        if (!x || !y || !width || !height) return {};
        return {x->toInt(), y->toInt(), width->toInt(), height->toInt()};
    };
    QString frame;
    QRect outer, inner;
    // The window manager frames the window once it maps it; the program may fit it again once it
    // sees its frame.
    const QRect screenArea(0, 0, 1280, 800);
    eventually([&] {
        frame = frameWindow();
        if (frame.isEmpty() || idOf(frame) == idOf(window)) return false;
        outer = placeOf(frame);
        inner = placeOf(window);
        return outer.isValid() && inner.isValid() && screenArea.contains(outer);
    });
    ASSERT_TRUE(outer.isValid() && inner.isValid()) << "the editor's window has no frame";
    ASSERT_TRUE(outer.contains(inner));
    // A title bar above the window: the frame is taller than it.
    EXPECT_GT(inner.top(), outer.top());
    EXPECT_TRUE(screenArea.contains(outer))
        << "frame " << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height()
        << ", window " << inner.x() << "," << inner.y() << " " << inner.width() << "x" << inner.height();
}

} // namespace tulvo::testing
