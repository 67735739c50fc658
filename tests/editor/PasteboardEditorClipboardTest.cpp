// The clipboard as the annotation editor sees it: the picture file or bytes are read off the main
// thread while an editor is open; a newer copy makes an older answer stale, and a paste that waits
// for a read waits for the newest copy.

#include "editor/PasteboardEditorClipboard.h"

#include "editor/AnnotationImageImport.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PNGBuilder.h"
#include "pasteboard/OwnPasteboardLedger.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tulvo::pasteboard_editor_clipboard_test {

QColor colourOf(const std::optional<QByteArray>& png)
{
    if (!png) return {};
    return QImage::fromData(*png).pixelColor(5, 5);
}

class PasteboardEditorClipboardTest : public ::testing::Test {
protected:
    PasteboardEditorClipboardTest() { pasteboard->setSendsChangeEvents(true); }

    // Runs the reads and their answers until nothing waits.
    void settle()
    {
        while (executor.runNext() || mainQueue->clock().pendingWorkCount() > 0)
            mainQueue->runPending();
    }

    void copy(QColor color)
    {
        pasteboard->setItems({{Representation{UTI::png, png_builder::filledPNG(QSize(40, 30), color)}}});
    }

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    ManualExecutor executor;
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    editor::PasteboardEditorClipboard clipboard{pasteboard, std::make_shared<OwnPasteboardLedger>(), executor,
                                                mainQueue};
};

TEST_F(PasteboardEditorClipboardTest, APasteTakesThePictureReadOffTheMainThreadAndOnlyWhileItIsCurrent)
{
    copy(Qt::red);
    clipboard.editorOpened();
    // Nothing is read on the main thread: until the queue has run there is no picture.
    EXPECT_EQ(clipboard.imageData(), std::nullopt);
    EXPECT_EQ(pasteboard->dataRequests(), 0);
    settle();
    EXPECT_EQ(colourOf(clipboard.imageData()), QColor(Qt::red));

    // A newer copy: the red picture is no longer offered, and the blue one once it has been read.
    copy(Qt::blue);
    EXPECT_EQ(clipboard.imageData(), std::nullopt);
    settle();
    EXPECT_EQ(colourOf(clipboard.imageData()), QColor(Qt::blue));

    // With no editor open the clipboard is left alone.
    clipboard.editorClosed();
    copy(Qt::green);
    settle();
    EXPECT_EQ(clipboard.imageData(), std::nullopt);
}

TEST_F(PasteboardEditorClipboardTest, ACopiedPictureFileIsPastedFromTheFileItNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("shot one.png"));
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png_builder::filledPNG(QSize(40, 30), Qt::green));
    }
    // One item per file, as the desktop's file managers copy them.
    const auto copyFiles = [&](const QStringList& paths) {
        std::vector<GeneralPasteboard::Item> items;
        for (const QString& path : paths)
            items.push_back({Representation{UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()}});
        pasteboard->setItems(items);
    };
    clipboard.editorOpened();

    // The first picture among the files copied; the paste reads it as a dropped file is read.
    copyFiles({notes, picture});
    settle();
    EXPECT_EQ(clipboard.imageFilePath(), std::optional(picture));
    EXPECT_EQ(clipboard.imageData(), std::nullopt);
    const std::optional<annotation::AnnotationImage> pasted =
        editor::AnnotationImageImport::payload(clipboard, 4096);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(QImage::fromData(pasted->data()).pixelColor(5, 5), QColor(Qt::green));

    // Files that are no pictures give nothing to paste.
    copyFiles({notes});
    settle();
    EXPECT_EQ(clipboard.imageFilePath(), std::nullopt);
    EXPECT_FALSE(editor::AnnotationImageImport::canImport(clipboard));

    // A picture copied as data after the file: the file is no longer offered.
    copyFiles({picture});
    settle();
    copy(Qt::red);
    settle();
    EXPECT_EQ(clipboard.imageFilePath(), std::nullopt);
    EXPECT_EQ(colourOf(clipboard.imageData()), QColor(Qt::red));
}

TEST_F(PasteboardEditorClipboardTest, APasteWaitsForTheNewestCopyAndNotPastTheLastEditor)
{
    copy(Qt::red);
    clipboard.editorOpened();
    settle();
    EXPECT_FALSE(clipboard.isReading());
    int ran = 0;
    clipboard.afterReading([&] { ++ran; });
    EXPECT_EQ(ran, 1) << "read already: at once";

    // Two copies before either was read: the wait ends with the second, whose bytes are kept as
    // they were copied.
    copy(Qt::green);
    EXPECT_TRUE(clipboard.isReading());
    clipboard.afterReading([&] { ++ran; });
    const QByteArray blue = png_builder::filledPNG(QSize(40, 30), Qt::blue);
    pasteboard->setItems({{Representation{UTI::png, blue}}});
    settle();
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(clipboard.isReading());
    EXPECT_EQ(clipboard.imageData(), std::optional(blue));

    // The last editor closes while a paste waits: it never runs, and nothing is left to run.
    copy(Qt::red);
    clipboard.afterReading([&] { ++ran; });
    clipboard.editorClosed();
    settle();
    EXPECT_EQ(executor.pending(), 0u);
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(clipboard.isReading());
}

} // namespace tulvo::pasteboard_editor_clipboard_test
