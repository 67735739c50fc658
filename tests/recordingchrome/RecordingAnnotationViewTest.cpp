#include "fakes/AnnotationWidgetsEnvironment.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "livedrawing/LiveDrawingHostRig.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlay/LiveToolbarCaptions.h"
#include "liveoverlayview/KeyableOverlayPanel.h"
#include "liveoverlayview/LiveAnnotationCanvasView.h"
#include "recordingchrome/QtRecordingAnnotationWindows.h"
#include "recordingchrome/RecordingAnnotationToolbar.h"
#include "recordingchrome/RecordingAnnotationToolbarBar.h"
#include "recordingsession/RecordingAnnotationController.h"
#include "ui/CaptureChromeWindow.h"
#include "ui/DesktopCompositing.h"
#include "widgets/BarButton.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::recording_annotation_view_testing {

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(
    new annotation_fonts::AnnotationWidgetsEnvironment("tulvo_recordingchrome_tests"));

namespace colors = annotation::colors;
using livedrawingview::LiveDrawingSwatch;
using recordingchrome::RecordingAnnotationToolbar;
using recordingchrome::RecordingAnnotationToolbarBar;

inline const QRect kRegion(100, 120, 480, 300);
inline const QRect kHUD(140, 440, 420, 46);

// The top-level windows of live drawing that are still there.
std::vector<QWidget*> drawingWindows()
{
    std::vector<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<liveoverlayview::KeyableOverlayPanel*>(widget) ||
            widget->objectName() == QStringLiteral("recordingDrawingToolbar"))
            found.push_back(widget);
    }
    return found;
}

liveoverlayview::KeyableOverlayPanel* overlayPanel()
{
    for (QWidget* widget : drawingWindows())
        if (auto* panel = qobject_cast<liveoverlayview::KeyableOverlayPanel*>(widget)) return panel;
    return nullptr;
}

QWidget* toolbarPanel()
{
    for (QWidget* widget : drawingWindows())
        if (widget->objectName() == QStringLiteral("recordingDrawingToolbar")) return widget;
    return nullptr;
}

class RecordingAnnotationWindowsTest : public ::testing::Test {
public:
    RecordingAnnotationWindowsTest()
    {
        context.mainQueue = mainQueue;
        context.clock = clock;
        windows = std::make_unique<recordingchrome::QtRecordingAnnotationWindows>(context);
        controller = std::make_unique<RecordingAnnotationController>(
            RecordingAnnotationController::Deps{.windows = *windows,
                                                .keyboard = keyboard.monitor(),
                                                .mainQueue = mainQueue,
                                                .pasteboard = pasteboard});
        controller->drawModifier = KeyFlags::control;
        controller->prepare(kRegion);
        controller->hudFrameProvider = [] { return std::optional<QRect>(kHUD); };
    }
    ~RecordingAnnotationWindowsTest() override { controller.reset(); }

    void modifiers(std::uint64_t flags) { keyboard.modifiers(flags, 0.01); }

    liveoverlayview::LiveAnnotationCanvasView* canvasView()
    {
        liveoverlayview::KeyableOverlayPanel* panel = overlayPanel();
        return panel ? panel->findChild<liveoverlayview::LiveAnnotationCanvasView*>() : nullptr;
    }

    void drag(QWidget* view, QPoint from, QPoint to)
    {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    livedrawingview::LiveDrawingViewContext context;
    std::unique_ptr<recordingchrome::QtRecordingAnnotationWindows> windows;
    livedrawing_testing::LiveDrawingKeyboardRig keyboard{clock};
    FakeEditorClipboard pasteboard;
    std::unique_ptr<RecordingAnnotationController> controller;
};

TEST_F(RecordingAnnotationWindowsTest, TheOverlayLetsClicksThroughUntilDrawingIsOnAndStrokesLandOnIt)
{
    liveoverlayview::KeyableOverlayPanel* panel = overlayPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), kRegion);
    EXPECT_TRUE(panel->isMouseTransparent());
    EXPECT_EQ(toolbarPanel(), nullptr);
    ASSERT_NE(canvasView(), nullptr);
    EXPECT_EQ(canvasView()->size(), kRegion.size());

    // The Super key held alone draws; the toolbar appears next to the heads-up display.
    modifiers(KeyFlags::control);
    EXPECT_FALSE(panel->isMouseTransparent());
    QWidget* toolbar = toolbarPanel();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->pos(), RecordingAnnotationToolbarPlacement::placement(
                                  toolbar->size(), kHUD, RecordingAnnotationToolbar::screens()));
    EXPECT_TRUE(toolbar->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    drag(canvasView(), QPoint(30, 40), QPoint(200, 150));
    EXPECT_EQ(canvasView()->canvas().document().elements.size(), 1u);
    EXPECT_TRUE(controller->hasStrokes());

    modifiers(0);
    EXPECT_TRUE(panel->isMouseTransparent());
    EXPECT_FALSE(toolbar->isVisible());
    // The ink stays on screen while clicks pass through.
    EXPECT_EQ(canvasView()->canvas().document().elements.size(), 1u);
}

TEST_F(RecordingAnnotationWindowsTest, KeysTypedIntoTheOverlayReachTheControllerAndAreSwallowedWhenTaken)
{
    controller->toggleLocked();
    QTest::keyClick(canvasView(), Qt::Key_R);
    EXPECT_EQ(canvasView()->canvas().tool, annotation::AnnotationTool::rectangle);
    QTest::keyClick(canvasView(), Qt::Key_Tab);
    EXPECT_EQ(controller->toolbarModel().color(), colors::yellow);
    QTest::keyClick(canvasView(), Qt::Key_Escape);
    EXPECT_EQ(controller->mode(), RecordingAnnotationController::Mode::off);
}

TEST_F(RecordingAnnotationWindowsTest, ClosingLeavesNoWindowAndNoInk)
{
    controller->toggleLocked();
    drag(canvasView(), QPoint(30, 40), QPoint(200, 150));
    ASSERT_EQ(drawingWindows().size(), 2u);
    controller->close();
    QApplication::processEvents();
    EXPECT_TRUE(drawingWindows().empty());
    EXPECT_FALSE(controller->hasStrokes());
    EXPECT_EQ(controller->overlayWindowID(), std::nullopt);
}

// ---- The bar on its own

class RecordingAnnotationToolbarBarTest : public ::testing::Test {
public:
    RecordingAnnotationToolbarBarTest()
        : bar(model,
              LiveDrawingToolbarActions{
                  .selectTool = [this](annotation::AnnotationTool tool) { tools.push_back(tool); },
                  .selectColor =
                      [this](const annotation::RGBAColor& color) { chosenColors.push_back(color); },
                  .undo = [this] { ++undos; },
                  .clear = [this] { ++clears; },
                  .cycleBackdrop = [this] { ++backdropCycles; },
              },
              nullptr, nullptr)
    {
        bar.adjustSize();
    }

    LiveAnnotationToolbarModel model;
    std::vector<annotation::AnnotationTool> tools;
    std::vector<annotation::RGBAColor> chosenColors;
    int undos = 0;
    int clears = 0;
    int backdropCycles = 0;
    RecordingAnnotationToolbarBar bar;
};

TEST_F(RecordingAnnotationToolbarBarTest, ClicksBecomeTheToolbarsActions)
{
    QTest::mouseClick(bar.toolButton(annotation::AnnotationTool::arrow), Qt::LeftButton);
    QTest::mouseClick(bar.swatches()[3], Qt::LeftButton);
    QTest::mouseClick(bar.undoButton(), Qt::LeftButton);
    QTest::mouseClick(bar.backdropButton(), Qt::LeftButton);
    EXPECT_EQ(tools, (std::vector<annotation::AnnotationTool>{annotation::AnnotationTool::arrow}));
    EXPECT_EQ(chosenColors, (std::vector<annotation::RGBAColor>{colors::blue}));
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(backdropCycles, 1);
    EXPECT_EQ(clears, 0);

    // A double click on the eraser clears everything; on the pen it does nothing more.
    QTest::mouseDClick(bar.toolButton(annotation::AnnotationTool::freehand), Qt::LeftButton);
    EXPECT_EQ(clears, 0);
    QTest::mouseDClick(bar.toolButton(annotation::AnnotationTool::eraser), Qt::LeftButton);
    EXPECT_EQ(clears, 1);
}

TEST_F(RecordingAnnotationToolbarBarTest, FollowsTheModelAtOnce)
{
    EXPECT_TRUE(bar.toolButton(annotation::AnnotationTool::freehand)->isActive());
    EXPECT_TRUE(bar.swatches()[0]->isSelected());
    EXPECT_EQ(bar.backdropButton()->symbol(), QStringLiteral("square.dashed"));
    EXPECT_FALSE(bar.backdropButton()->isActive());

    model.setTool(annotation::AnnotationTool::laser);
    model.setColor(colors::black);
    model.setBackdrop(LiveAnnotationBackdrop::blackboard);
    EXPECT_FALSE(bar.toolButton(annotation::AnnotationTool::freehand)->isActive());
    EXPECT_TRUE(bar.toolButton(annotation::AnnotationTool::laser)->isActive());
    EXPECT_TRUE(bar.swatches()[5]->isSelected());
    EXPECT_FALSE(bar.swatches()[0]->isSelected());
    EXPECT_EQ(bar.backdropButton()->symbol(), QStringLiteral("square.fill"));
    EXPECT_TRUE(bar.backdropButton()->isActive());

    // A colour outside the palette rings no swatch.
    model.setColor({0.3, 0.3, 0.3, 1});
    for (LiveDrawingSwatch* swatch : bar.swatches())
        EXPECT_FALSE(swatch->isSelected());
}

TEST_F(RecordingAnnotationToolbarBarTest, OffersTheSixRecordingToolsWithTheirKeysAndHints)
{
    EXPECT_EQ(bar.toolButton(annotation::AnnotationTool::highlighter), nullptr);
    EXPECT_EQ(bar.swatches().size(), 6u);
    EXPECT_EQ(bar.dividers().size(), 3u);
    struct Case {
        annotation::AnnotationTool tool;
        QString caption;
    };
    const Case cases[] = {
        {annotation::AnnotationTool::freehand,
         QStringLiteral("annotation.tool.pen (P) · present.bar.sizeHint")},
        {annotation::AnnotationTool::text, QStringLiteral("annotation.tool.text (T) · present.bar.sizeHint")},
        {annotation::AnnotationTool::laser, QStringLiteral("present.tool.laser (Q)")},
        {annotation::AnnotationTool::eraser,
         QStringLiteral("record.bar.eraser (E) · present.bar.eraserHint")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bar.toolButton(c.tool)->caption(), c.caption);
    EXPECT_EQ(bar.undoButton()->caption(), QStringLiteral("record.bar.annotateUndo (Ctrl+Z)"));
    EXPECT_EQ(bar.toolButton(annotation::AnnotationTool::eraser)->side(),
              RecordingAnnotationToolbarBar::kButtonSide);
}

TEST(RecordingAnnotationToolbarWindowTest, ShowsOnceMovesHidesAndCloses)
{
    livedrawingview::LiveDrawingViewContext context;
    context.sharingType = [] { return CaptureSharingType::readOnly; };
    RecordingAnnotationToolbar toolbar(context);
    LiveAnnotationToolbarModel model;
    toolbar.reposition(kHUD);
    toolbar.setVisible(true);
    EXPECT_FALSE(toolbar.hasPanel());

    toolbar.show(model, {}, kHUD);
    ASSERT_TRUE(toolbar.hasPanel());
    const QSize size = toolbar.panel()->size();
    const auto screens = RecordingAnnotationToolbar::screens();
    EXPECT_EQ(toolbar.panel()->pos(), RecordingAnnotationToolbarPlacement::placement(size, kHUD, screens));
    EXPECT_EQ(size.height(),
              toolbar.bar()->sizeHint().height() + 2 * RecordingAnnotationToolbar::kVerticalInset);
    // Chrome of the capture interface, with the sharing type the setting gives.
    ASSERT_NE(toolbar.panel()->windowHandle(), nullptr);
    EXPECT_TRUE(CaptureChromeWindow::isMarked(*toolbar.panel()->windowHandle()));
    EXPECT_EQ(CaptureChromeWindow::sharingType(*toolbar.panel()->windowHandle()),
              CaptureSharingType::readOnly);

    const QRect moved(600, 100, 420, 46);
    toolbar.setVisible(false);
    toolbar.reposition(moved);
    EXPECT_FALSE(toolbar.panel()->isVisible());
    EXPECT_EQ(toolbar.panel()->size(), size);
    EXPECT_EQ(toolbar.panel()->pos(), RecordingAnnotationToolbarPlacement::placement(size, moved, screens));
    toolbar.setVisible(true);
    EXPECT_TRUE(toolbar.panel()->isVisible());

    toolbar.close();
    EXPECT_FALSE(toolbar.hasPanel());
    QApplication::processEvents();
    EXPECT_TRUE(drawingWindows().empty());
}

} // namespace tulvo::recording_annotation_view_testing

namespace tulvo::recording_annotation_view_testing {

// The toolbar over a stroke on the overlay, on a plain desktop picture, in both looks: the ink shows
// in the stroke's colour, and the toolbar's surface differs between light and dark. With
// TULVO_RENDER_DIR set the pictures are also written there, to be looked at.
TEST_F(RecordingAnnotationWindowsTest, RendersTheToolbarAndAStrokeInLightAndDark)
{
    std::vector<QColor> surfaces;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        controller->close();
        context.theme = [dark] { return PanelTheme(dark); };
        windows = std::make_unique<recordingchrome::QtRecordingAnnotationWindows>(context);
        controller = std::make_unique<RecordingAnnotationController>(
            RecordingAnnotationController::Deps{.windows = *windows,
                                                .keyboard = keyboard.monitor(),
                                                .mainQueue = mainQueue,
                                                .pasteboard = pasteboard});
        controller->prepare(kRegion);
        controller->hudFrameProvider = [] { return std::optional<QRect>(kHUD); };
        controller->toggleLocked();
        controller->selectColor(colors::blue);
        controller->selectTool(annotation::AnnotationTool::arrow);
        drag(canvasView(), QPoint(60, 220), QPoint(320, 80));
        ASSERT_EQ(canvasView()->canvas().document().elements.size(), 1u);

        QImage desktop(QSize(kRegion.right() + 120, kHUD.bottom() + 80), QImage::Format_ARGB32_Premultiplied);
        desktop.fill(QColor(0xd8, 0xdd, 0xe3));
        QPainter painter(&desktop);
        painter.fillRect(kRegion.adjusted(40, 30, -40, -30), QColor(0xfa, 0xfa, 0xfa));
        const QImage ink = overlayPanel()->grab().toImage();
        painter.drawImage(kRegion.topLeft(), ink);
        QWidget* toolbar = toolbarPanel();
        ASSERT_NE(toolbar, nullptr);
        const QImage bar = toolbar->grab().toImage();
        painter.drawImage(toolbar->pos(), bar);
        painter.end();

        // The arrow's shaft passes the middle of its drag.
        bool blueInk = false;
        for (int dx = -3; dx <= 3 && !blueInk; ++dx)
            for (int dy = -3; dy <= 3 && !blueInk; ++dy) {
                const QColor pixel = ink.pixelColor(QPoint(190 + dx, 150 + dy));
                blueInk = pixel.alpha() > 200 && pixel.blue() > 200 && pixel.red() < 60;
            }
        EXPECT_TRUE(blueInk);
        surfaces.push_back(bar.pixelColor(bar.width() - 4, bar.height() / 2));

        if (const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR"); !folder.isEmpty())
            desktop.save(QDir(folder).filePath(dark ? QStringLiteral("recording-drawing-dark.png")
                                                    : QStringLiteral("recording-drawing-light.png")));
    }
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_GT(surfaces[0].lightness(), surfaces[1].lightness());
}

} // namespace tulvo::recording_annotation_view_testing
