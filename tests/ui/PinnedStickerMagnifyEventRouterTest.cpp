#include "ui/PinnedStickerMagnifyEventRouter.h"

#include "fakes/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace tulvo::magnify_router_test {

// A window that counts the gestures that reach it: the sentinel that a pinch went on to its target.
class GestureTarget final : public QWidget {
public:
    int gestures = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) ++gestures;
        return QWidget::event(event);
    }
};

class PinnedStickerMagnifyEventRouterTest : public ::testing::Test {
protected:
    PinnedStickerMagnifyEventRouterTest()
    {
        target.setGeometry(100, 100, 200, 100);
        target.show();
    }

    // One gesture step sent the way the application hands the server's gestures on: to the window.
    void send(Qt::NativeGestureType type = Qt::ZoomNativeGesture, double value = 0.1)
    {
        const QPointF local(50, 50);
        QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, local, local,
                                    local + QPointF(100, 100), value, {});
        QCoreApplication::sendEvent(target.windowHandle(), &gesture);
    }

    // A handler that counts its calls and answers `takes`.
    static PinnedStickerMagnifyEventRouter::Handler counting(int& calls, bool takes)
    {
        return [&calls, takes](const QNativeGestureEvent&, QWindow*) {
            ++calls;
            return takes;
        };
    }

    QApplication* application = testing::widgetApplication();
    GestureTarget target;
    PinnedStickerMagnifyEventRouter router;
};

TEST_F(PinnedStickerMagnifyEventRouterTest, OffersAPinchToTheOwnersUntilOneTakesIt)
{
    struct Owner {
        bool takes;
        bool goneBeforePinch; // deleted without unregistering
    };
    struct Case {
        const char* name;
        std::vector<Owner> owners;
        std::vector<int> calls;
        bool reachesTarget;
        std::size_t ownersAfter;
    };
    const Case cases[] = {
        {"noOwner", {}, {}, true, 0},
        // Asked once although the pinch then reaches the window and its widget.
        {"ownerDeclines", {{false, false}}, {1}, true, 1},
        {"firstTakes", {{true, false}, {true, false}}, {1, 0}, false, 2},
        {"secondTakesAfterTheFirstDeclines", {{false, false}, {true, false}}, {1, 1}, false, 2},
        {"goneOwnerIsSkippedAndDropped", {{true, true}, {false, false}}, {0, 1}, true, 1},
        {"everyOwnerGone", {{true, true}}, {0}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinnedStickerMagnifyEventRouter caseRouter;
        std::vector<std::unique_ptr<QObject>> owners;
        std::vector<int> calls(c.owners.size(), 0);
        for (std::size_t i = 0; i < c.owners.size(); ++i) {
            owners.push_back(std::make_unique<QObject>());
            caseRouter.registerOwner(owners.back().get(), counting(calls[i], c.owners[i].takes));
        }
        for (std::size_t i = 0; i < c.owners.size(); ++i)
            if (c.owners[i].goneBeforePinch) owners[i].reset();
        target.gestures = 0;

        send();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(target.gestures, c.reachesTarget ? 1 : 0);
        EXPECT_EQ(caseRouter.owners().size(), c.ownersAfter);
    }
}

TEST_F(PinnedStickerMagnifyEventRouterTest, RegisteringAgainKeepsThePlaceAndTakesTheNewHandler)
{
    QObject first;
    QObject second;
    int old = 0;
    int replaced = 0;
    int other = 0;
    router.registerOwner(&first, counting(old, true));
    router.registerOwner(&second, counting(other, true));
    router.registerOwner(&first, counting(replaced, true));
    EXPECT_EQ(router.owners(), (std::vector<QObject*>{&first, &second}));

    send();
    EXPECT_EQ(old, 0);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(PinnedStickerMagnifyEventRouterTest, OnlyZoomStepsAreOfferedAndTheRestPasses)
{
    QObject owner;
    int calls = 0;
    router.registerOwner(&owner, counting(calls, true));
    for (const Qt::NativeGestureType type :
         {Qt::BeginNativeGesture, Qt::EndNativeGesture, Qt::RotateNativeGesture, Qt::SmartZoomNativeGesture,
          Qt::PanNativeGesture})
        send(type);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(target.gestures, 5);

    // A zoom step with no change is still a pinch: the owner decides.
    send(Qt::ZoomNativeGesture, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(target.gestures, 5);
}

TEST_F(PinnedStickerMagnifyEventRouterTest, HandlersAreToldTheTopLevelWindowAndTheStep)
{
    auto* native = new QWidget(&target);
    native->setGeometry(10, 10, 50, 50);
    native->setAttribute(Qt::WA_NativeWindow);
    native->show();
    ASSERT_TRUE(native->windowHandle());
    ASSERT_NE(native->windowHandle(), target.windowHandle());

    QObject owner;
    QWindow* told = nullptr;
    double step = 0;
    router.registerOwner(&owner, [&](const QNativeGestureEvent& pinch, QWindow* window) {
        told = window;
        step = pinch.value();
        return true;
    });
    QNativeGestureEvent gesture(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, {5, 5},
                                {5, 5}, {115, 115}, -0.25, {});
    QCoreApplication::sendEvent(native->windowHandle(), &gesture);
    EXPECT_EQ(told, target.windowHandle());
    EXPECT_DOUBLE_EQ(step, -0.25);
}

TEST_F(PinnedStickerMagnifyEventRouterTest, TheFilterStaysOnlyWhileSomeoneIsRegistered)
{
    QObject first;
    QObject second;
    int calls = 0;
    router.registerOwner(&first, counting(calls, false));
    router.registerOwner(&second, counting(calls, false));
    router.unregisterOwner(&first);
    send();
    EXPECT_EQ(router.pinchesSeen(), 1u);

    router.unregisterOwner(&second);
    send();
    EXPECT_EQ(router.pinchesSeen(), 1u) << "the filter is gone";
    EXPECT_EQ(target.gestures, 2) << "and the pinch went on";

    router.registerOwner(&first, counting(calls, false));
    send();
    EXPECT_EQ(router.pinchesSeen(), 2u) << "registering again installs it again";

    // An owner that went away keeps the filter until an unregistration, of anyone, finds nobody left.
    router.unregisterOwner(&first);
    auto gone = std::make_unique<QObject>();
    int goneCalls = 0;
    router.registerOwner(gone.get(), counting(goneCalls, true));
    gone.reset();
    send();
    EXPECT_EQ(router.pinchesSeen(), 3u);
    QObject stranger;
    router.unregisterOwner(&stranger);
    send();
    EXPECT_EQ(router.pinchesSeen(), 3u);
    EXPECT_TRUE(router.owners().empty());
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(PinnedStickerMagnifyEventRouterTest, AHandlerMayUnregisterOwnersWhileThePinchIsOffered)
{
    QObject first;
    QObject second;
    int secondCalls = 0;
    router.registerOwner(&first, [&](const QNativeGestureEvent&, QWindow*) {
        router.unregisterOwner(&second);
        router.unregisterOwner(&first);
        return false;
    });
    router.registerOwner(&second, counting(secondCalls, true));

    send();
    EXPECT_EQ(secondCalls, 0) << "unregistered before its turn";
    EXPECT_EQ(target.gestures, 1);
    send();
    EXPECT_EQ(router.pinchesSeen(), 1u) << "the last unregistration removed the filter";
}

TEST_F(PinnedStickerMagnifyEventRouterTest, NullOwnersAndEmptyHandlersAreIgnored)
{
    QObject owner;
    router.registerOwner(nullptr, [](const QNativeGestureEvent&, QWindow*) { return true; });
    router.registerOwner(&owner, {});
    EXPECT_TRUE(router.owners().empty());
    send();
    EXPECT_EQ(router.pinchesSeen(), 0u);
    EXPECT_EQ(target.gestures, 1);
}

} // namespace tulvo::magnify_router_test
