#pragma once

// What the pin window tests share: the services a pin window is made with, as fakes the test
// controls (screens, pointer, Ctrl, compositing, clipboard), and a maker of pin windows.

#include "fakes/FakePasteboard.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pinwindow/PinnedImageWindowController.h"
#include "pinwindow/PinnedWindowLevels.h"
#include "platform/PinRevealInputWatching.h"
#include "pin/PinSettings.h"
#include "ui/DesktopCompositing.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QImage>

#include <memory>
#include <vector>

namespace tulvo::testing {

class FixedCompositing final : public DesktopCompositing {
public:
    bool composites = true;
    bool desktopComposites() override { return composites; }
};

// Hands the test the watchers' callbacks; `watching` says whether a watch is in place.
class FakeRevealInput final : public PinRevealInputWatching {
public:
    std::optional<Subscription> watchControlKey(std::function<void(bool held)> onChange) override
    {
        control = std::move(onChange);
        return Subscription([this] { control = {}; });
    }
    std::optional<Subscription> watchPointerMotion(std::function<void()> onMoved) override
    {
        motion = std::move(onMoved);
        return Subscription([this] { motion = {}; });
    }
    std::function<void(bool)> control;
    std::function<void()> motion;
};

struct PinWindowRig {
    PinWindowRig() { widgetApplication(); }

    PinnedImageWindowDeps deps()
    {
        PinnedImageWindowDeps made;
        made.texts = &texts;
        made.settings = &settings;
        made.mainQueue = queue;
        made.levels = &levels;
        made.pasteboard = &pasteboard;
        made.ledger = &ledger;
        made.compositing = &compositing;
        made.revealInput = &revealInput;
        made.magnifyRouter = &magnifyRouter;
        made.screens = [this] { return screens; };
        made.cursorPosition = [this] { return pointer; };
        made.isControlHeld = [this] { return controlHeld; };
        return made;
    }

    std::unique_ptr<PinnedImageWindowController> make(const PinnedContentPayload& payload,
                                                      std::optional<QRectF> source = std::nullopt,
                                                      std::optional<QRectF> preferred = std::nullopt)
    {
        PinnedImageWindowCallbacks callbacks;
        callbacks.onClose = [this] { ++closes; };
        callbacks.onHideAllRequested = [this] { ++hideAllRequests; };
        callbacks.onToggleAllVisibilityRequested = [this] { ++toggleAllRequests; };
        return std::make_unique<PinnedImageWindowController>(payload, source, preferred, callbacks, deps());
    }

    static PinnedImagePayload image(QSize size, QColor colour = Qt::red)
    {
        PinnedImagePayload payload;
        payload.image = QImage(size, QImage::Format_ARGB32);
        payload.image.fill(colour);
        payload.title = QStringLiteral("shot");
        return payload;
    }

    KeyLocalizer texts;
    PinSettings settings;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    PinnedWindowLevels levels;
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    FixedCompositing compositing;
    FakeRevealInput revealInput;
    PinnedStickerMagnifyEventRouter magnifyRouter;
    // One 1440 x 900 screen with a 25 pixel bar at the top.
    std::vector<PinnedScreen> screens{{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}, 1.0}};
    QPointF pointer{10, 10};
    bool controlHeld = false;
    int closes = 0;
    int hideAllRequests = 0;
    int toggleAllRequests = 0;
};

} // namespace tulvo::testing
