#pragma once

// The registry of open pins: it makes a pin window for a payload (or for an annotation session
// inside a new pin), keeps every pin by its identifier in creation order, shows, hides, reveals and
// closes single pins, hides and shows all of them together, lowers them below modal dialogs, and
// tells its owner about pins through snapshots. It keeps nothing on disk: a pin comes back when its
// owner pins the payload again with the saved position and transform.
//
// A pin is unregistered only through its window's close, whoever starts it. GUI thread only.

#include "core/Subscription.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageWindowControlling.h"
#include "pinsession/PinnedStickerSnapshot.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

struct AnnotationResult;
class MainQueue;

class PinnedImageManager {
public:
    // Everything `pin` takes besides the payload.
    struct PinOptions {
        // Frame of the window the request came from.
        std::optional<QRectF> sourceWindowFrame;
        bool allowsInitialKey = false;
        std::optional<QRectF> preferredFrame;
        // Moves the new window right and down by this much.
        double cascadeOffset = 0;
        std::optional<double> opacity;
        // Where the window's top-left corner goes; the window is then pulled onto a screen.
        std::optional<QPointF> topLeft;
        std::optional<PinnedStickerRestoreState> restoring;
        bool startsHidden = false;
    };

    // A closed pin's controller is released on `mainQueue`, after its close has unwound.
    PinnedImageManager(PinnedImageWindowControllerMaking& factory, MainQueue& mainQueue);
    ~PinnedImageManager();
    PinnedImageManager(const PinnedImageManager&) = delete;
    PinnedImageManager& operator=(const PinnedImageManager&) = delete;

    // After the set of pins or their visibility changed.
    std::function<void()> onStickersChanged;
    // Once for each new pin made by `pin`.
    std::function<void(const PinnedStickerSnapshot&)> onStickerPinned;
    std::function<std::vector<PinnedStickerExtraMenuItem>(const QUuid&)> extraContextMenuItems;
    // When a pin's window is about to close, with its last snapshot.
    std::function<void(const PinnedStickerSnapshot&)> onStickerWillClose;

    // Opens a pin. Unless `topLeft` places it, a pin that would open on the spot of an open one
    // steps right and down until both are seen.
    QUuid pin(const PinnedContentPayload& payload, const PinOptions& options);
    // Opens a pin for `payload` with in-place annotation started, translating when asked.
    void annotate(const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
                  bool translating, std::function<void(const AnnotationResult&)> onResult);

    // Open pins whose windows still exist, in creation order.
    std::vector<PinnedStickerSnapshot> snapshots() const;
    int stickerCount() const { return static_cast<int>(m_controllers.size()); }

    // Runs `work` with every pin at the normal window level, then puts them back above.
    template <typename Work> auto withStickersLowered(Work work) -> decltype(work())
    {
        const Subscription lowered = lowerAll();
        return work();
    }
    // Every pin at the normal window level until the subscription ends; they go back above when the
    // last of the overlapping holds (a dialog of ours, a pin's save dialog) has ended. The
    // subscription may end after the manager is gone.
    [[nodiscard]] Subscription lowerAll();

    void showSticker(const QUuid& id);
    void hideSticker(const QUuid& id);
    void closeSticker(const QUuid& id);
    void setTextIsCode(bool isCode, const QUuid& id);
    // Brings a pin on screen, visible and in front; its window frame, or none when there is no such
    // pin or window.
    std::optional<QRectF> revealSticker(const QUuid& id);

    void closeAll();
    void hideAll();
    void showAll();
    void toggleAllVisibility();
    PinnedStickerVisibilityState visibilityState() const;
    // Keeps every visible pin from taking keyboard focus when the desktop passes it on by itself.
    void suppressPassiveKeyRestorationForVisiblePinnedWindows();

private:
    struct Made {
        QUuid id;
        PinnedImageWindowControlling* controller;
    };

    void stepOffHeldSpots(PinWindowHandle& window, const QUuid& id) const;
    Made makeController(const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
                        std::optional<QRectF> preferredFrame);
    void controllerWillClose(const QUuid& id);
    PinnedImageWindowControlling* controller(const QUuid& id) const;
    void hideController(PinnedImageWindowControlling& controller);
    void setAllLevels(int level);
    void beginLowering();
    void endLowering();

    PinnedImageWindowControllerMaking& m_factory;
    MainQueue& m_mainQueue;
    std::map<QUuid, std::unique_ptr<PinnedImageWindowControlling>> m_controllers;
    std::vector<QUuid> m_creationOrder;
    // How many holds keep the pins lowered now.
    int m_lowerings = 0;
    // Tells the controllers' callbacks whether the manager is still there.
    std::shared_ptr<PinnedImageManager*> m_self;
};

} // namespace tulvo
