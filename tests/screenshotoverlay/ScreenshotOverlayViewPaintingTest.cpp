#include "OverlayStateFixture.h"
#include "fakes/FakeInPlaceAnnotationEditor.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "screenshotoverlay/ScreenshotHintPanelView.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::overlay_view_painting_test {

using overlay_testing::FakeElementMode;

const QColor kAccent(0, 200, 0);

// Collects the parts of a widget that were painted.
class PaintRecorder final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    QRegion painted;
};

// The real view over the fixture's state, with the shipped texts, so that it has its hint panel.
class ScreenshotOverlayViewPaintingTest : public overlay_testing::OverlayStateFixture {
protected:
    void SetUp() override
    {
        OverlayStateFixture::SetUp();
        if (!QCoreApplication::instance()) qputenv("QT_QPA_PLATFORM", "offscreen");
        testing::widgetApplication();
    }

    void TearDown() override
    {
        if (view && QWidget::keyboardGrabber() == view.get()) view->releaseKeyboard();
        view.reset();
        OverlayStateFixture::TearDown();
    }

    void makeView(Options options = {}, bool withTexts = true)
    {
        OverlayServices viewServices = services(options.withElements, options.withRecognizer);
        if (withTexts) viewServices.texts = texts.get();
        view = std::make_unique<ScreenshotOverlayView>(
            makeState(options), viewServices, [this](const QString& line) { logLines.push_back(line); });
        view->state().setElementMode(&elements);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Highlight, kAccent);
        view->setPalette(palette);
    }

    // A view over a display of `size` at the origin, with the shipped texts and a recognizer.
    void makeViewOf(QSize size, QImage frozen = {}, bool withElements = false)
    {
        CaptureScreen screen;
        screen.frame = QRect(QPoint(), size);
        screen.pixelFrame = screen.frame;
        if (frozen.isNull()) {
            frozen = QImage(size, QImage::Format_RGB32);
            frozen.fill(QColor(120, 140, 160));
        }
        OverlayServices viewServices = services(withElements, true);
        viewServices.texts = texts.get();
        auto state =
            std::make_unique<ScreenshotOverlayState>(screen, frozen, 1.0, ScreenshotOverlay::Mode::annotate,
                                                     std::vector<QRectF>{QRectF(screen.frame)}, viewServices);
        state->setCallbacks(recorder.callbacks());
        view = std::make_unique<ScreenshotOverlayView>(std::move(state), viewServices);
        view->state().setElementMode(&elements);
    }

    void send(QEvent& event) { QCoreApplication::sendEvent(view.get(), &event); }

    void move(QPointF local, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(QEvent::MouseMove, local, local, local + QPointF(kOrigin), Qt::NoButton, buttons,
                          modifiers);
        send(event);
    }

    void button(QEvent::Type type, QPointF local)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, local, local, local + QPointF(kOrigin), Qt::LeftButton, held, Qt::NoModifier);
        send(event);
    }

    void keyPress(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        send(event);
    }

    QImage picture()
    {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        view->render(&image);
        return image;
    }

    QColor frozenAt(QPoint local) const { return view->state().frozen().pixelColor(local); }

    const ScreenshotHintPanelView* panel() const
    {
        auto* surface = dynamic_cast<WidgetHintPanelSurface*>(&view->hints()->surface());
        return surface ? surface->view() : nullptr;
    }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    FakeElementMode elements;
    std::unique_ptr<ScreenshotOverlayView> view;
};

TEST_F(ScreenshotOverlayViewPaintingTest, TheFrozenPictureIsVeiledButClearInsideTheRegionWithTheAccentBorder)
{
    makeView();
    const QImage veiled = picture();
    const QPoint inside(150, 150);
    const QColor under = frozenAt(inside);
    EXPECT_LT(veiled.pixelColor(inside).lightness(), under.lightness());

    button(QEvent::MouseButtonPress, {100, 120});
    move({260, 220}, Qt::LeftButton);
    ASSERT_TRUE(view->shownModel().selection);
    EXPECT_EQ(*view->shownModel().selection, QRectF(100, 120, 160, 100));
    EXPECT_EQ(view->shownModel().dragPoint, QPointF(260, 220));
    const QImage dragging = picture();
    EXPECT_EQ(dragging.pixelColor(inside), under);
    // The border runs along the region's edge in the desktop's accent.
    const QColor border = dragging.pixelColor(QPoint(100, 180));
    EXPECT_GT(border.green(), 180) << border.name().toStdString();
    EXPECT_LT(std::max(border.red(), border.blue()), 40) << border.name().toStdString();
    // Outside, the veil stays.
    EXPECT_EQ(dragging.pixelColor(QPoint(20, 20)), veiled.pixelColor(QPoint(20, 20)));
}

// Marks over the document's top-left 100 × 100 pixels, in red.
class RedMarks final : public OverlayElementsDrawing {
public:
    void drawElements(QPainter& painter) const override { painter.fillRect(QRectF(0, 0, 100, 100), Qt::red); }
};

TEST_F(ScreenshotOverlayViewPaintingTest, WhileTheMarkedUpRegionChangesTheViewDrawsItsMarksAndTheHandlesLoupe)
{
    FakeInPlaceAnnotationEditorFactory editors;
    editorFactory = &editors;
    makeView();
    view->state().setEditorParent(view.get());
    button(QEvent::MouseButtonPress, {100, 120});
    move({260, 220}, Qt::LeftButton);
    button(QEvent::MouseButtonRelease, {260, 220});
    ASSERT_TRUE(view->state().isAnnotating());
    editors.last->elements = std::make_shared<RedMarks>();

    // Moved by its empty inside: the canvas hides and the marks stay where they are on the picture.
    button(QEvent::MouseButtonPress, {150, 150});
    move({170, 160}, Qt::LeftButton);
    ASSERT_EQ(view->shownModel().pendingRegion, QRectF(120, 130, 160, 100));
    EXPECT_EQ(picture().pixelColor(QPoint(150, 160)), QColor(Qt::red));
    button(QEvent::MouseButtonRelease, {170, 160});
    ASSERT_EQ(view->state().committedSelection(), QRectF(120, 130, 160, 100));

    // A handle dragged: its guides and the loupe stand where the handle does.
    button(QEvent::MouseButtonPress, {280, 230});
    move({300, 250}, Qt::LeftButton);
    EXPECT_EQ(view->shownModel().loupePoint, QPointF(300, 250));
    OverlayPainter painter;
    painter.setFrozen(view->state().frozen());
    const auto scene = painter.scene(view->shownModel());
    const auto loupe = std::find_if(scene.begin(), scene.end(), [](const OverlayPainter::ScenePiece& piece) {
        return std::holds_alternative<OverlayPainter::Loupe>(piece.piece);
    });
    ASSERT_NE(loupe, scene.end());
    EXPECT_EQ(std::get<OverlayPainter::Loupe>(loupe->piece).point, QPointF(300, 250));
    button(QEvent::MouseButtonRelease, {300, 250});
    EXPECT_FALSE(view->shownModel().loupePoint);
    editorFactory = nullptr;
}

TEST_F(ScreenshotOverlayViewPaintingTest, AChangeRepaintsOnlyWhatItsDrawingTouches)
{
    makeView({}, false);
    view->show();
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    view->installEventFilter(&recorder);

    // Hovering window A (local 50,40 200x100) lights it up; the far corner is left alone.
    move({60, 50});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.painted.contains(QPoint(150, 90)));
    EXPECT_FALSE(recorder.painted.contains(QPoint(395, 295)));

    // The same place again changes nothing drawn: nothing is painted.
    recorder.painted = QRegion();
    move({60, 50});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.painted.isEmpty());
    view->removeEventFilter(&recorder);
}

TEST_F(ScreenshotOverlayViewPaintingTest,
       TheHintPanelShowsOnTheKeyOverlayMovesOffTheRegionAndHidesOnCtrlSlash)
{
    makeViewOf(QSize(1200, 800));
    // Not holding the keyboard: no hints on this display.
    mainQueue->runPending();
    ASSERT_NE(view->hints(), nullptr);
    EXPECT_FALSE(view->hints()->state());

    view->show();
    view->grabKeyboard();
    view->stateChanged();
    mainQueue->runPending();
    ASSERT_TRUE(view->hints()->state());
    EXPECT_EQ(view->hints()->corner(), HintCorner::bottomLeft);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->parentWidget(), view.get());
    EXPECT_EQ(view->hints()->surface().targetAlpha(), 1);
    // A shot and text capture: the recognizer is there.
    EXPECT_EQ(panel()->modeChipRects().size(), 2u);

    // A region dragged over the panel's corner sends it to the next free one.
    const QRectF under = QRectF(panel()->geometry());
    button(QEvent::MouseButtonPress, under.topLeft() + QPointF(10, 10));
    move(under.center(), Qt::LeftButton);
    mainQueue->runPending();
    EXPECT_EQ(view->hints()->corner(), HintCorner::bottomRight);
    button(QEvent::MouseButtonRelease, under.center());

    // The outcome went out: the panel fades away.
    mainQueue->runPending();
    EXPECT_EQ(view->hints()->surface().targetAlpha(), 0);
}

TEST_F(ScreenshotOverlayViewPaintingTest, TheHintPanelKeepsOffTheMarkedUpRegionsToolbar)
{
    FakeInPlaceAnnotationEditorFactory editors;
    editorFactory = &editors;
    makeViewOf(QSize(1200, 800));
    view->state().setEditorParent(view.get());
    view->show();
    view->grabKeyboard();
    view->stateChanged();
    mainQueue->runPending();
    ASSERT_EQ(view->hints()->corner(), HintCorner::bottomLeft);
    const QRectF corner = QRectF(panel()->geometry());

    // A narrow region right of the panel's corner, dragged leftwards so that the loupe at the pointer
    // stays clear of the panel: its toolbar, wider than the region and below it, reaches over that
    // corner, and nothing else does.
    const double left = corner.right() + 140;
    button(QEvent::MouseButtonPress, {left + 40, corner.top() - 60});
    move({left, corner.top()}, Qt::LeftButton);
    button(QEvent::MouseButtonRelease, {left, corner.top()});
    ASSERT_EQ(view->hints()->corner(), HintCorner::bottomLeft);
    ASSERT_TRUE(view->state().isAnnotating());
    view->stateChanged();
    mainQueue->runPending();
    const InPlaceAnnotationSession* session = view->state().delivery()->session();
    ASSERT_NE(session, nullptr);
    const std::optional<QRectF> toolbar = session->shownToolbarFrame();
    ASSERT_TRUE(toolbar);
    ASSERT_TRUE(toolbar->intersects(corner)) << "the case needs a toolbar over the panel's first corner";
    ASSERT_TRUE(view->hints()->state());
    // It moves on to a corner the toolbar leaves free.
    EXPECT_NE(view->hints()->corner(), HintCorner::bottomLeft);
    editorFactory = nullptr;
}

TEST_F(ScreenshotOverlayViewPaintingTest, CtrlSlashHidesAndShowsThePanel)
{
    makeView();
    view->show();
    view->grabKeyboard();
    mainQueue->runPending();
    ASSERT_EQ(view->hints()->surface().targetAlpha(), 1);
    // Without a recognizer only the shot's chip.
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->modeChipRects().size(), 1u);

    keyPress(Qt::Key_Slash, Qt::ControlModifier);
    mainQueue->runPending();
    EXPECT_EQ(view->hints()->surface().targetAlpha(), 0);
    keyPress(Qt::Key_Slash, Qt::ControlModifier);
    mainQueue->runPending();
    EXPECT_EQ(view->hints()->surface().targetAlpha(), 1);
}

TEST_F(ScreenshotOverlayViewPaintingTest, ElementModeWithoutTheAccessibilityServiceShowsTheNotice)
{
    makeView({.withElements = true});
    elements.permissionMissing = true;
    EXPECT_FALSE(view->shownModel().elementNeedsPermission);

    move({60, 50}, Qt::NoButton, Qt::ControlModifier);
    ASSERT_TRUE(view->state().isElementModeActive());
    const OverlayPaintModel& model = view->shownModel();
    EXPECT_TRUE(model.elementNeedsPermission);
    EXPECT_EQ(model.permissionNotice,
              texts->text(QString::fromLatin1(OverlayPaintModel::permissionNoticeTextKey)));
    EXPECT_TRUE(model.permissionNotice.startsWith(QStringLiteral("Picking single elements")));

    // Once elements answer, the notice goes.
    elements.permissionMissing = false;
    elements.chain = {QRectF(70, 60, 40, 20)};
    view->state().elementModeChanged();
    view->stateChanged();
    EXPECT_FALSE(view->shownModel().elementNeedsPermission);
    EXPECT_EQ(view->shownModel().elementRect, QRectF(70, 60, 40, 20));
}

// Pictures of the whole view for a person to look at: set TULVO_OVERLAY_RENDERS to a folder.
TEST_F(ScreenshotOverlayViewPaintingTest, RendersScenesForALook)
{
    const QString folder = qEnvironmentVariable("TULVO_OVERLAY_RENDERS");
    if (folder.isEmpty()) GTEST_SKIP() << "set TULVO_OVERLAY_RENDERS to a folder to get the pictures";
    QDir().mkpath(folder);
    const auto save = [&](const QString& name) {
        mainQueue->runPending();
        // The panel fades in over a fraction of a second.
        QEventLoop loop;
        const QDeadlineTimer faded(400);
        while (!faded.hasExpired())
            loop.processEvents(QEventLoop::AllEvents, 20);
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("view-%1.png").arg(name))));
    };
    const QSize display(900, 560);
    for (const bool dark : {false, true}) {
        const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QImage desktop(display, QImage::Format_RGB32);
        desktop.fill(dark ? QColor(30, 32, 38) : QColor(236, 238, 242));
        {
            QPainter p(&desktop);
            const QColor text = dark ? QColor(220, 220, 225) : QColor(30, 30, 30);
            const std::vector<QRectF> windows{{60, 50, 360, 220}, {380, 160, 420, 300}};
            for (std::size_t i = 0; i < windows.size(); ++i) {
                p.fillRect(windows[i], dark ? QColor(52, 54, 62) : QColor(Qt::white));
                p.fillRect(QRectF(windows[i].topLeft(), QSizeF(windows[i].width(), 22)),
                           QColor::fromHsv(static_cast<int>(i) * 140 + 10, 150, 220));
                p.setPen(text);
                for (int line = 0; line < 6; ++line)
                    p.drawText(windows[i].topLeft() + QPointF(14, 48 + line * 18),
                               QStringLiteral("Line %1 of some window text").arg(line + 1));
            }
        }
        makeViewOf(display, desktop, true);
        view->show();
        view->grabKeyboard();
        save(QStringLiteral("drawing-") + tone);
        view->state().snapshotOnScreenWindows(
            {overlay_testing::describedWindow(21, QRectF(60, 50, 360, 220)),
             overlay_testing::describedWindow(22, QRectF(380, 160, 420, 300))});
        move({150, 120});
        save(QStringLiteral("hover-") + tone);
        button(QEvent::MouseButtonPress, {420, 200});
        move({700, 380}, Qt::LeftButton);
        save(QStringLiteral("drag-") + tone);
        view->releaseKeyboard();
        view.reset();

        makeViewOf(display, desktop, true);
        view->show();
        view->grabKeyboard();
        move({885, 12});
        save(QStringLiteral("loupe-corner-") + tone);
        elements.permissionMissing = true;
        move({150, 120}, Qt::NoButton, Qt::ControlModifier);
        save(QStringLiteral("element-notice-") + tone);
        view->releaseKeyboard();
        view.reset();
    }
}

} // namespace tulvo::overlay_view_painting_test
