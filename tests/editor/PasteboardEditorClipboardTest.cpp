// The clipboard as the annotation editor sees it: the picture is read, and made the PNG a paste
// takes, off the main thread while an editor is open; a newer copy makes an older answer stale.

#include "editor/PasteboardEditorClipboard.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PNGBuilder.h"
#include "pasteboard/OwnPasteboardLedger.h"

#include <QImage>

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

} // namespace tulvo::pasteboard_editor_clipboard_test
