// Ctrl+V of a picture another program copied, through the clipboard as the application reads it:
// off the main thread, while the editor is open. A press that comes before the copy has been read
// waits for it and places what a drop of the same file or bytes places; a file that is no picture
// or cannot be read places nothing and leaves everything as it was.

#include "CanvasInputSupport.h"

#include "core/UTI.h"
#include "editor/PasteboardEditorClipboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/ManualExecutor.h"
#include "fakes/PNGBuilder.h"
#include "pasteboard/OwnPasteboardLedger.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace tulvo::canvas_input_testing::clipboard_paste {

class CanvasClipboardPasteTest : public CanvasInputFixture {
protected:
    CanvasClipboardPasteTest()
    {
        pasteboard->setSendsChangeEvents(true);
        editorClipboard = &desktopClipboard;
        desktopClipboard.editorOpened();
        settle();
    }
    ~CanvasClipboardPasteTest() override { desktopClipboard.editorClosed(); }

    // Runs the reads and their answers until nothing waits.
    void settle()
    {
        while (executor.runNext() || mainQueue->clock().pendingWorkCount() > 0)
            mainQueue->runPending();
    }
    bool nothingWaits() { return executor.pending() == 0 && mainQueue->clock().pendingWorkCount() == 0; }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static std::vector<GeneralPasteboard::Item> fileCopy(const QString& path)
    {
        return {{Representation{UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()}}};
    }
    static std::vector<GeneralPasteboard::Item> pngCopy(const QByteArray& png)
    {
        return {{Representation{UTI::png, png}}};
    }

    // Drops what `data` carries on the canvas's middle; whether the drop was taken.
    bool drop(const QMimeData& data)
    {
        const QPointF middle(canvas().width() / 2.0, canvas().height() / 2.0);
        QDropEvent event(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the canvas's handler: the application hands drops only to the target of a drag
        // it runs itself.
        static_cast<QObject&>(canvas()).event(&event);
        return event.isAccepted();
    }

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    ManualExecutor executor;
    editor::PasteboardEditorClipboard desktopClipboard{pasteboard, std::make_shared<OwnPasteboardLedger>(),
                                                       executor, mainQueue};
    QTemporaryDir folder;
};

// The element a paste or a drop placed: its picture and its frame's size.
struct Placed {
    QByteArray data;
    Size pixels;
    Size frame;
};

std::optional<Placed> placed(const AnnotationElement& element)
{
    const AnnotationImage* image = element.kind.imagePayload();
    const Rect* rect = element.geometry.asRect();
    if (!image || !rect) return std::nullopt;
    return Placed{image->data(), image->pixelSize(), rect->size};
}

TEST_F(CanvasClipboardPasteTest, APictureCopiedJustBeforeCtrlVIsPlacedAsItsDropWouldBe)
{
    ASSERT_TRUE(folder.isValid());
    const QByteArray small = png_builder::filledPNG(QSize(40, 30), Qt::red);
    // Over the canvas's import bound (twice its longer side): bounded as a dropped picture is.
    const QByteArray large = png_builder::filledPNG(QSize(2400, 1200), Qt::green);
    const QString smallFile = writeFile(QStringLiteral("copied shot.png"), small);
    const QString largeFile = writeFile(QStringLiteral("large.PNG"), large);

    struct Case {
        const char* name;
        std::vector<GeneralPasteboard::Item> copy;
        std::function<void(QMimeData&)> dragged;
    };
    const std::vector<Case> cases = {
        {"PNG bytes", pngCopy(small), [&](QMimeData& d) { d.setData(QStringLiteral("image/png"), small); }},
        {"large PNG bytes", pngCopy(large),
         [&](QMimeData& d) { d.setData(QStringLiteral("image/png"), large); }},
        {"picture file", fileCopy(smallFile),
         [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(smallFile)}); }},
        {"large picture file", fileCopy(largeFile),
         [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(largeFile)}); }},
    };
    canvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData dragged;
        c.dragged(dragged);
        ASSERT_TRUE(drop(dragged));
        ASSERT_FALSE(elements().empty());
        const std::optional<Placed> dropped = placed(elements().back());
        ASSERT_TRUE(dropped);
        const std::size_t before = elements().size();

        // Copied elsewhere and pasted at once: the press is taken, and nothing was read on this
        // thread for it.
        pasteboard->setItems(c.copy);
        const int requests = pasteboard->dataRequests();
        EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
        EXPECT_EQ(pasteboard->dataRequests(), requests);
        EXPECT_EQ(elements().size(), before);

        // Once the copy has been read, the picture is there: the same picture at the same size.
        settle();
        ASSERT_EQ(elements().size(), before + 1);
        const std::optional<Placed> pasted = placed(elements().back());
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->data, dropped->data);
        EXPECT_EQ(pasted->pixels, dropped->pixels);
        EXPECT_EQ(pasted->frame, dropped->frame);
        EXPECT_NE(elements().back().id, elements()[before - 1].id);

        // Read already: the next press places another at once.
        EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
        EXPECT_EQ(elements().size(), before + 2);
    }
    // The small picture is kept byte for byte; the large one bounded at twice the canvas's side.
    EXPECT_EQ(placed(elements()[2])->data, small);
    EXPECT_EQ(placed(elements()[5])->pixels, (Size{2000, 1000}));
}

TEST_F(CanvasClipboardPasteTest, AFileThatIsNoPictureOrCannotBeReadPlacesNothing)
{
    ASSERT_TRUE(folder.isValid());
    const QString notes = writeFile(QStringLiteral("notes.txt"), "a line of text\n");
    const QString broken = writeFile(QStringLiteral("broken.png"), "no picture in here");
    const QString missing = folder.filePath(QStringLiteral("gone.png"));
    const QString unreadable =
        writeFile(QStringLiteral("locked.png"), png_builder::filledPNG(QSize(8, 8), Qt::red));
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    const bool readsLockedFiles = QFile(unreadable).open(QIODevice::ReadOnly); // as root, anything reads

    struct Case {
        const char* name;
        QString path;
    };
    std::vector<Case> cases = {
        {"text file", notes},
        {"not a picture inside", broken},
        {"missing file", missing},
    };
    if (!readsLockedFiles) cases.push_back({"unreadable file", unreadable});
    canvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GeneralPasteboard::Item> copy = fileCopy(c.path);
        pasteboard->setItems(copy);
        // Taken while the copy is read: it might be a picture.
        EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
        settle();
        // The read answered and the paste has run its course: nothing waits to place it later.
        EXPECT_TRUE(nothingWaits());
        EXPECT_FALSE(desktopClipboard.isReading());
        EXPECT_TRUE(elements().empty());
        EXPECT_FALSE(controller().canUndo());
        EXPECT_EQ(pasteboard->items(), copy);
        EXPECT_EQ(pasteboard->writes(), 0);
    }

    // The sentinel: a picture copied next is the one and only element placed.
    const QByteArray png = png_builder::filledPNG(QSize(40, 30), Qt::blue);
    pasteboard->setItems(pngCopy(png));
    EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    settle();
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(placed(elements().front())->data, png);
}

TEST_F(CanvasClipboardPasteTest, APasteWaitingForAReadTakesTheNewestCopyAndCopiedElementsNeedNoWait)
{
    canvas();
    const QByteArray first = png_builder::filledPNG(QSize(40, 30), Qt::red);
    const QByteArray second = png_builder::filledPNG(QSize(60, 20), Qt::blue);
    pasteboard->setItems(pngCopy(first));
    EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    // Another copy comes before the first was read: the paste is of what is on the clipboard.
    pasteboard->setItems(pngCopy(second));
    settle();
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(placed(elements().front())->data, second);

    // Elements copied in the editor after a copy elsewhere are the newest copy: pasted at once,
    // while that copy is still being read, and nothing follows once it has been.
    pasteboard->setItems(pngCopy(first));
    controller().selectedID = elements().front().id;
    EXPECT_TRUE(key(Qt::Key_C, Qt::ControlModifier));
    EXPECT_TRUE(desktopClipboard.isReading());
    EXPECT_TRUE(key(Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(placed(elements().back())->data, second);
    settle();
    EXPECT_EQ(elements().size(), 2u);
}

} // namespace tulvo::canvas_input_testing::clipboard_paste
