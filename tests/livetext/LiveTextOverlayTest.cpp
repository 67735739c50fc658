#include "livetext/ImageAnalysisOverlayView.h"

#include "LiveTextTesting.h"
#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "livetext/LiveTextOverlayLookup.h"
#include "livetext/LiveTextSelection.h"
#include "livetext/LiveTextSelectionCopy.h"
#include "pasteboard/OwnPasteboard.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::testing {

namespace live_text_overlay_test {

// Boxes in unit coordinates, origin at the lower left: the first line is at the top of the image.
ImageAnalysis sampleAnalysis()
{
    return ImageAnalysis{
        {
            RecognizedLine{u"Hello world"_qs, QRectF(0.1, 0.8, 0.8, 0.1), 0.9f},
            RecognizedLine{u"Foo bar"_qs, QRectF(0.1, 0.6, 0.7, 0.1), 0.9f}, // 0.1 per character
            RecognizedLine{u"你好世界"_qs, QRectF(0.1, 0.4, 0.4, 0.1), 0.9f},
            RecognizedLine{u"a👍b"_qs, QRectF(0.1, 0.2, 0.3, 0.1), 0.9f},
        },
        {DetectedCode{u"https://example.org"_qs, u"QRCode"_qs, QRectF(0.6, 0.05, 0.3, 0.3)}},
    };
}

// Events come from devices of the test's own and go straight to the widget: the application's
// default devices (made on first use by events and by the shortcut machinery) would outlive the
// device registry at process exit and crash there.
struct TestDevices {
    QPointingDevice mouse{u"test mouse"_qs,
                          9001,
                          QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic,
                          QInputDevice::Capability::Position,
                          1,
                          3};
    QInputDevice keyboard{u"test keyboard"_qs, 9002, QInputDevice::DeviceType::Keyboard};

    void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier, &mouse);
        static_cast<QObject&>(widget).event(&event);
    }

    void drag(QWidget& widget, QPointF from, QPointF to)
    {
        sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void pressCopy(QWidget& widget)
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, 0, 0, 0, u"c"_qs, false, 1,
                        &keyboard);
        static_cast<QObject&>(widget).event(&event);
    }
};

} // namespace live_text_overlay_test

TEST(LiveTextSelection, ARectangleSelectsTheTextItCovers)
{
    const ImageAnalysis analysis = live_text_overlay_test::sampleAnalysis();
    struct Case {
        const char* name;
        QRectF rect;
        QString expected;
    };
    const std::vector<Case> cases{
        {"a whole line", QRectF(0.0, 0.75, 1.0, 0.2), u"Hello world"_qs},
        {"the left part of a line", QRectF(0.05, 0.82, 0.4, 0.05), u"Hello"_qs},
        {"the right part of a line", QRectF(0.55, 0.82, 0.4, 0.05), u"world"_qs},
        {"the same part of two lines", QRectF(0.0, 0.62, 0.44, 0.25), u"Hello\nFoo"_qs},
        {"blanks at the ends are left out", QRectF(0.4, 0.62, 0.3, 0.05), u"ba"_qs},
        {"Chinese characters", QRectF(0.2, 0.42, 0.2, 0.05), u"好世"_qs},
        {"a character of several code units stays whole", QRectF(0.2, 0.22, 0.1, 0.05), u"👍"_qs},
        {"any part of a code takes all of it", QRectF(0.7, 0.1, 0.05, 0.05), u"https://example.org"_qs},
        {"a rectangle drawn backwards", QRectF(0.45, 0.87, -0.4, -0.05), u"Hello"_qs},
        {"the whole image: lines in order, then codes", QRectF(0, 0, 1, 1),
         u"Hello world\nFoo bar\n你好世界\na👍b\nhttps://example.org"_qs},
        {"no text under it", QRectF(0.0, 0.0, 0.05, 0.05), QString()},
        {"touching a line's edge only", QRectF(0.1, 0.9, 0.8, 0.05), QString()},
        {"an empty rectangle", QRectF(0.2, 0.85, 0.0, 0.0), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LiveTextSelection::text(analysis, LiveTextSelection::spans(analysis, c.rect)), c.expected);
    }
}

TEST(LiveTextSelection, ASpanCoversTheSelectedCharactersOfTheBox)
{
    const ImageAnalysis analysis = live_text_overlay_test::sampleAnalysis();
    const auto spans = LiveTextSelection::spans(analysis, QRectF(0.4, 0.62, 0.3, 0.05));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].source, LiveTextSpan::Source::line);
    EXPECT_EQ(spans[0].index, 1u);
    EXPECT_EQ(spans[0].start, 4);
    EXPECT_EQ(spans[0].length, 2);
    EXPECT_NEAR(spans[0].normalizedBox.left(), 0.5, 1e-9);
    EXPECT_NEAR(spans[0].normalizedBox.right(), 0.7, 1e-9);
    EXPECT_NEAR(spans[0].normalizedBox.top(), 0.6, 1e-9);
    EXPECT_NEAR(spans[0].normalizedBox.height(), 0.1, 1e-9);
}

class LiveTextOverlayTest : public ::testing::Test {
protected:
    LiveTextOverlayTest()
    {
        overlay->resize(400, 200);
        overlay->setAnalysis(live_text_overlay_test::sampleAnalysis());
    }

    // The widget point of a unit point of the image (which fills the overlay).
    static QPointF at(double x, double y) { return QPointF(400 * x, 200 * (1 - y)); }

    QApplication* app = widgetApplication();
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ImageAnalysisOverlayView* overlay = new ImageAnalysisOverlayView(*texts, host.get());
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    live_text_overlay_test::TestDevices devices;
};

TEST_F(LiveTextOverlayTest, MapsBetweenImageAndWidgetWithTheImageOriginAtTheLowerLeft)
{
    overlay->setImageRect(QRectF(100, 50, 200, 100));
    EXPECT_EQ(overlay->toWidget(QRectF(0, 0, 1, 1)), QRectF(100, 50, 200, 100));
    const QRectF topLine = overlay->toWidget(QRectF(0.1, 0.8, 0.8, 0.1));
    EXPECT_NEAR(topLine.left(), 120, 1e-9);
    EXPECT_NEAR(topLine.top(), 60, 1e-9);
    EXPECT_NEAR(topLine.width(), 160, 1e-9);
    EXPECT_NEAR(topLine.height(), 10, 1e-9);
    const QRectF back = overlay->toUnit(topLine);
    EXPECT_NEAR(back.left(), 0.1, 1e-9);
    EXPECT_NEAR(back.top(), 0.8, 1e-9);
    EXPECT_NEAR(back.width(), 0.8, 1e-9);
    EXPECT_NEAR(back.height(), 0.1, 1e-9);

    overlay->setImageRect(QRectF());
    EXPECT_EQ(overlay->imageRect(), QRectF(0, 0, 400, 200));
}

TEST_F(LiveTextOverlayTest, DraggingSelectsTheTextUnderTheDraggedRectangle)
{
    int changes = 0;
    QObject::connect(overlay, &ImageAnalysisOverlayView::selectionChanged, [&] { ++changes; });
    devices.drag(*overlay, at(0.05, 0.87), at(0.44, 0.63));
    EXPECT_TRUE(overlay->hasActiveTextSelection());
    EXPECT_EQ(overlay->selectedText(), u"Hello\nFoo"_qs);
    EXPECT_GT(changes, 0);

    // A click without a drag ends the selection.
    devices.sendMouse(*overlay, QEvent::MouseButtonPress, at(0.5, 0.5), Qt::LeftButton);
    devices.sendMouse(*overlay, QEvent::MouseButtonRelease, at(0.5, 0.5), Qt::NoButton);
    EXPECT_FALSE(overlay->hasActiveTextSelection());
    EXPECT_EQ(overlay->selectedText(), QString());
}

TEST_F(LiveTextOverlayTest, MarksTheRecognisedTextAndTheSelectionMoreStrongly)
{
    overlay->setSelectionRect(QRectF(0.05, 0.82, 0.4, 0.05)); // "Hello"
    QImage canvas(400, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    overlay->render(&canvas);
    const auto alphaAt = [&](double x, double y) { return qAlpha(canvas.pixel(at(x, y).toPoint())); };

    EXPECT_EQ(alphaAt(0.5, 0.95), 0) << "no text there";
    EXPECT_GT(alphaAt(0.8, 0.85), 0) << "an unselected part of a line";
    EXPECT_GT(alphaAt(0.2, 0.85), alphaAt(0.8, 0.85)) << "the selection";

    overlay->setAnalysis(std::nullopt);
    canvas.fill(Qt::transparent);
    overlay->render(&canvas);
    EXPECT_EQ(alphaAt(0.2, 0.85), 0) << "nothing drawn without an analysis";
}

TEST_F(LiveTextOverlayTest, ANewAnalysisEndsTheSelectionAndWithoutOneTheMouseGoesThrough)
{
    overlay->selectAll();
    ASSERT_FALSE(overlay->selectedText().isEmpty());
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    overlay->setAnalysis(std::nullopt);
    EXPECT_FALSE(overlay->hasActiveTextSelection());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    overlay->setSelectionRect(QRectF(0, 0, 1, 1));
    EXPECT_FALSE(overlay->hasActiveTextSelection()) << "nothing to select without an analysis";
}

TEST_F(LiveTextOverlayTest, CopyGoesToTheClipboardAsNewContentOfTheProgramsOwn)
{
    overlay->setPasteboard(&pasteboard, &ledger);
    overlay->setSelectionRect(QRectF(0.55, 0.82, 0.4, 0.05));
    ASSERT_EQ(overlay->selectedText(), u"world"_qs);

    devices.pressCopy(*overlay);
    ASSERT_EQ(pasteboard.writes(), 1);
    const auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_FALSE(items[0].empty());
    EXPECT_EQ(items[0][0], (Representation{UTI::plainText, QByteArray("world")}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);

    // The context menu's command does the same.
    overlay->setSelectionRect(QRectF(0.2, 0.42, 0.2, 0.05));
    ASSERT_TRUE(overlay->copyAction()->isEnabled());
    EXPECT_EQ(overlay->copyAction()->text(), texts->text(u"livetext.copy"_qs));
    EXPECT_NE(overlay->copyAction()->text(), u"livetext.copy"_qs) << "the key has a text";
    overlay->copyAction()->trigger();
    ASSERT_EQ(pasteboard.writes(), 2);
    EXPECT_EQ(pasteboard.items()[0][0], (Representation{UTI::plainText, QString(u"好世"_qs).toUtf8()}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);
}

TEST_F(LiveTextOverlayTest, NothingIsCopiedWithoutSelectedTextOrAClipboard)
{
    overlay->setSelectionRect(QRectF(0.55, 0.82, 0.4, 0.05));
    EXPECT_FALSE(overlay->copyAction()->isEnabled()) << "no clipboard to copy to";
    EXPECT_FALSE(overlay->copySelection());

    overlay->setPasteboard(&pasteboard, &ledger);
    overlay->setSelectionRect(QRectF(0.0, 0.0, 0.05, 0.05)); // an active selection without text
    EXPECT_TRUE(overlay->hasActiveTextSelection());
    EXPECT_FALSE(overlay->copyAction()->isEnabled());
    devices.pressCopy(*overlay);
    overlay->clearSelection();
    devices.pressCopy(*overlay);
    EXPECT_EQ(pasteboard.writes(), 0);

    overlay->selectAll();
    pasteboard.setWritable(false);
    EXPECT_FALSE(overlay->copySelection());
    EXPECT_EQ(pasteboard.writes(), 0);
}

TEST_F(LiveTextOverlayTest, SelectionCopyReadsTheFirstOverlayUnderAView)
{
    auto* container = new QWidget(host.get());
    auto* nested = new ImageAnalysisOverlayView(*texts, container);
    nested->setAnalysis(ImageAnalysis{{RecognizedLine{u"nested"_qs, QRectF(0, 0, 1, 1), 1.0f}}, {}});

    // `overlay` was made before `container`, so it is met first.
    overlay->setSelectionRect(QRectF(0.05, 0.82, 0.4, 0.05));
    nested->selectAll();
    EXPECT_EQ(LiveTextSelectionCopy::copySelection(host.get()), u"Hello"_qs);
    EXPECT_EQ(LiveTextSelectionCopy::copySelection(container), u"nested"_qs);

    overlay->setSelectionRect(QRectF(0.0, 0.0, 0.05, 0.05));
    EXPECT_EQ(LiveTextSelectionCopy::copySelection(host.get()), std::nullopt) << "selection without text";
    overlay->clearSelection();
    EXPECT_EQ(LiveTextSelectionCopy::copySelection(host.get()), std::nullopt) << "no selection";
    EXPECT_EQ(LiveTextSelectionCopy::copySelection(nullptr), std::nullopt);
    QWidget plain;
    EXPECT_EQ(LiveTextSelectionCopy::copySelection(&plain), std::nullopt);
    EXPECT_EQ(pasteboard.writes(), 0) << "reading the selection leaves the clipboard alone";

    EXPECT_EQ(LiveTextSelectionCopy::copySelection(container, pasteboard, &ledger), u"nested"_qs);
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);
    EXPECT_EQ(LiveTextSelectionCopy::copySelection(host.get(), pasteboard, &ledger), std::nullopt);
    EXPECT_EQ(pasteboard.writes(), 1);
}

TEST(LiveTextOverlayLookup, FindsTheFirstOverlayDepthFirst)
{
    widgetApplication();
    const auto texts = shippedLocalization();
    QWidget root;
    auto* branch = new QWidget(&root);
    auto* leaf = new QWidget(branch);
    auto* deep = new ImageAnalysisOverlayView(*texts, leaf);
    auto* shallow = new ImageAnalysisOverlayView(*texts, &root); // a later sibling of `branch`
    auto* inside = new ImageAnalysisOverlayView(*texts, shallow);

    EXPECT_EQ(LiveTextOverlayLookup::first(&root), deep);
    EXPECT_EQ(LiveTextOverlayLookup::first(shallow), shallow) << "the view itself before its children";
    EXPECT_NE(inside, nullptr);
    EXPECT_EQ(LiveTextOverlayLookup::first(nullptr), nullptr);
    QWidget lonely;
    new QWidget(&lonely);
    EXPECT_EQ(LiveTextOverlayLookup::first(&lonely), nullptr);
}

} // namespace tulvo::testing
