#include "pinwindow/PinWindowRig.h"
#include "pinwindow/PinnedImageWindowController.h"

#include "fakes/ManualExecutor.h"
#include "fakes/PdfFixtures.h"
#include "pinchrome/PinnedInteractiveContainerView.h"
#include "pinchrome/PinnedStickerStateOverlay.h"
#include "pinpdf/PinnedPdfView.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo {

using testing::PinWindowRig;

class PdfPinWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("wide.pdf"));
        ASSERT_TRUE(testing::writeColouredPdf(path, {{QSizeF(100, 50), QColor(20, 160, 90)}}));
    }

    std::unique_ptr<PinnedImageWindowController> make(const QString& file)
    {
        PinnedImageWindowDeps deps = rig.deps();
        deps.executor = &executor;
        PinnedImageWindowCallbacks callbacks;
        callbacks.onClose = [this] { ++rig.closes; };
        return std::make_unique<PinnedImageWindowController>(PinnedContentPayload(PinnedPDFPayload{file}),
                                                             std::nullopt, std::nullopt, callbacks, deps);
    }

    void settle()
    {
        while (executor.runNext())
            rig.queue->runPending();
        rig.queue->runPending();
    }

    static void mouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }

    PinWindowRig rig;
    ManualExecutor executor;
    QTemporaryDir folder;
    QString path;
};

TEST_F(PdfPinWindowTest, opensHalfTheScreenWideInTheFirstPagesProportionsOrAt1Point3Without)
{
    // The rig's screen is visible over 1440 x 875 from y 25: 640 wide, the 2:1 page 320 high,
    // centred on (720, 462.5).
    const auto pin = make(path);
    EXPECT_TRUE(pin->hasContentView());
    EXPECT_EQ(pin->panel().geometry(), QRect(400, 303, 640, 320));
    // Unreadable: 1.3 x 640 = 832, at most 85 % of 875 = 743.75.
    const auto missing = make(folder.filePath(QStringLiteral("gone.pdf")));
    EXPECT_TRUE(missing->hasContentView());
    EXPECT_EQ(missing->panel().geometry().size(), QSize(640, 744));
}

TEST_F(PdfPinWindowTest, theBrowseContainerAndTheSessionFlagFollowEachOther)
{
    const auto pin = make(path);
    PinnedInteractiveContainerView* container = pin->interactiveContainer();
    ASSERT_NE(container, nullptr);
    auto* view = dynamic_cast<PinnedPdfView*>(container->content());
    ASSERT_NE(view, nullptr) << "the PDF's pages are the container's content";
    pin->show(true);
    settle();
    EXPECT_EQ(view->state(), PinnedPdfView::State::shown);
    PinnedImageSessionController& session = pin->sessionController();
    ASSERT_FALSE(session.isBrowsingContent());

    // A double click on the sticker enters browse mode: the overlay steps aside, the flag is set.
    const QPoint middle = container->rect().center();
    mouse(container->overlay(), QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    mouse(container->overlay(), QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
    mouse(container->overlay(), QEvent::MouseButtonDblClick, middle, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(container->isBrowsing());
    EXPECT_TRUE(session.isBrowsingContent());
    EXPECT_TRUE(container->overlay().isHidden());

    // Escape leaves browse mode and goes no further: the pin (which Escape closes otherwise) stays.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &escape);
    EXPECT_FALSE(container->isBrowsing());
    EXPECT_FALSE(session.isBrowsingContent());
    EXPECT_FALSE(container->overlay().isHidden());
    EXPECT_EQ(rig.closes, 0);

    // The flag set from outside (the chrome's browse toggle) reaches the container, both ways.
    session.setBrowsingContent(true);
    EXPECT_TRUE(container->isBrowsing());
    session.setBrowsingContent(false);
    EXPECT_FALSE(container->isBrowsing());
}

TEST_F(PdfPinWindowTest, aRightClickOpensThePinsMenuAndAnEdgeDragResizesThePin)
{
    const auto pin = make(path);
    PinnedInteractiveContainerView& container = *pin->interactiveContainer();
    pin->show(true);
    settle();

    QStringList menuTitles;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions())
                if (!action->isSeparator()) menuTitles << action->text();
            menu->close();
        }
    });
    mouse(container.overlay(), QEvent::MouseButtonPress, container.rect().center(), Qt::RightButton,
          Qt::RightButton);
    EXPECT_FALSE(menuTitles.isEmpty()) << "no menu opened";
    // Entries read "title<Tab>shortcut".
    EXPECT_TRUE(std::ranges::any_of(menuTitles, [](const QString& title) {
        return title.startsWith(QStringLiteral("sticker.close"));
    })) << menuTitles.join(u", ").toStdString();

    // The right edge, dragged 60 points out, widens the pin by as much.
    const QRect before = pin->panel().geometry();
    QWidget& zones = container.edgeZones();
    const QPoint edge(container.width() - 3, container.height() / 2);
    mouse(zones, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(container.isResizing());
    mouse(zones, QEvent::MouseMove, edge + QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
    mouse(zones, QEvent::MouseButtonRelease, edge + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(container.isResizing());
    EXPECT_EQ(pin->panel().geometry().width(), before.width() + 60);
    EXPECT_EQ(pin->panel().geometry().left(), before.left());
}

TEST_F(PdfPinWindowTest, aRevealedTransparentPinShowsItsOutlineNotItsPages)
{
    const auto pin = make(path);
    PinnedInteractiveContainerView& container = *pin->interactiveContainer();
    PinnedImageSessionController& session = pin->sessionController();
    session.setOpacity(0.0002);
    rig.controlHeld = true;
    pin->updateControlReveal(true);
    EXPECT_FALSE(container.isContentHidden()) << "0.0002 is not transparent";
    // Published opacities change only by more than 0.0001: through a visible one to the edge.
    session.setOpacity(0.5);
    session.setOpacity(0.0001);
    pin->updateControlReveal(true);
    EXPECT_TRUE(session.isCommandRevealingTransparentSticker());
    EXPECT_TRUE(container.isContentHidden());
    EXPECT_EQ(container.graphicsEffect(), nullptr) << "revealed, the pin is drawn at full opacity";
    rig.controlHeld = false;
    pin->updateControlReveal(false);
    EXPECT_FALSE(container.isContentHidden());
}

} // namespace tulvo
