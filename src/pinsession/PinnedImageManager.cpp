#include "pinsession/PinnedImageManager.h"

#include "core/MainQueue.h"
#include "pin/PinnedImagePlacement.h"
#include "pinsession/PinnedImageSessionController.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// A pin fainter than this is made fully opaque when it is revealed.
constexpr double revealMinimumOpacity = 0.15;

void moveTo(PinWindowHandle& window, QPointF topLeft)
{
    QRectF frame = window.frame();
    frame.moveTopLeft(topLeft);
    window.setFrame(frame, PinnedStickerScaleAnimation::immediate);
}

// Pulls the window onto the screen it overlaps most; false when it overlaps none.
bool pullOntoScreen(PinWindowHandle& window)
{
    const QRectF frame = window.frame();
    const auto placed = PinnedStickerOnScreenPlacement::frame(frame, window.screens());
    if (!placed) return false;
    if (placed->topLeft() != frame.topLeft()) moveTo(window, placed->topLeft());
    return true;
}

// How far a new pin steps right and down from a spot another pin holds.
constexpr double kSpotStep = 28;

// Whether a pin whose top-left corner is at `a` would hide one whose corner is at `b`.
bool holdsTheSpot(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < kSpotStep / 2 && std::abs(a.y() - b.y()) < kSpotStep / 2;
}

} // namespace

PinnedImageManager::PinnedImageManager(PinnedImageWindowControllerMaking& factory, MainQueue& mainQueue)
    : m_factory(factory), m_mainQueue(mainQueue), m_self(std::make_shared<PinnedImageManager*>(this))
{
}

PinnedImageManager::~PinnedImageManager()
{
    // Pins that close while the registry goes away report to nobody.
    m_self.reset();
}

PinnedImageManager::Made PinnedImageManager::makeController(const PinnedContentPayload& payload,
                                                            std::optional<QRectF> sourceWindowFrame,
                                                            std::optional<QRectF> preferredFrame)
{
    const QUuid id = QUuid::createUuid();
    const std::weak_ptr<PinnedImageManager*> weak = m_self;
    const auto withManager = [weak](auto work) {
        return [weak, work] {
            if (const auto self = weak.lock()) work(**self);
        };
    };
    PinnedImageWindowCallbacks callbacks;
    callbacks.onClose = withManager([id](PinnedImageManager& manager) { manager.controllerWillClose(id); });
    callbacks.onHideAllRequested = withManager([](PinnedImageManager& manager) { manager.hideAll(); });
    callbacks.onToggleAllVisibilityRequested =
        withManager([](PinnedImageManager& manager) { manager.toggleAllVisibility(); });
    callbacks.onWillPresentModal = withManager([](PinnedImageManager& manager) { manager.beginLowering(); });
    callbacks.onDidDismissModal = withManager([](PinnedImageManager& manager) { manager.endLowering(); });
    callbacks.contextMenuExtras = [weak, id]() -> std::vector<PinnedStickerExtraMenuItem> {
        const auto self = weak.lock();
        if (!self || !(*self)->extraContextMenuItems) return {};
        return (*self)->extraContextMenuItems(id);
    };

    auto controller =
        m_factory.makeController(payload, sourceWindowFrame, preferredFrame, std::move(callbacks));
    PinnedImageWindowControlling* made = controller.get();
    m_controllers.emplace(id, std::move(controller));
    m_creationOrder.push_back(id);
    return {id, made};
}

void PinnedImageManager::controllerWillClose(const QUuid& id)
{
    const auto found = m_controllers.find(id);
    if (found == m_controllers.end()) return;
    if (onStickerWillClose) {
        if (const auto snapshot = snapshotOf(*found->second, id)) onStickerWillClose(*snapshot);
    }
    // The controller is inside its own close right now: let it unwind before it goes.
    std::shared_ptr<PinnedImageWindowControlling> closing = std::move(found->second);
    m_controllers.erase(found);
    std::erase(m_creationOrder, id);
    m_mainQueue.async([closing = std::move(closing)] {});
    if (onStickersChanged) onStickersChanged();
}

PinnedImageWindowControlling* PinnedImageManager::controller(const QUuid& id) const
{
    const auto found = m_controllers.find(id);
    return found == m_controllers.end() ? nullptr : found->second.get();
}

QUuid PinnedImageManager::pin(const PinnedContentPayload& payload, const PinOptions& options)
{
    const Made made = makeController(payload, options.sourceWindowFrame, options.preferredFrame);
    PinnedImageWindowControlling* const pinned = made.controller;
    PinnedImageSessionController& session = pinned->sessionController();
    if (options.opacity) session.setOpacity(std::clamp(*options.opacity, 0.0, 1.0));
    if (options.restoring) session.restore(*options.restoring);
    pinned->show(options.allowsInitialKey && !options.startsHidden);

    if (const auto window = pinned->window()) {
        if (options.cascadeOffset != 0)
            moveTo(*window,
                   window->frame().topLeft() + QPointF(options.cascadeOffset, options.cascadeOffset));
        if (options.topLeft) {
            moveTo(*window, *options.topLeft);
            // A window that lands on no screen stays where it was put.
            pullOntoScreen(*window);
        } else {
            stepOffHeldSpots(*window, made.id);
        }
    }
    if (options.startsHidden) hideController(*pinned);

    if (onStickerPinned) {
        if (const auto snapshot = snapshotOf(*pinned, made.id)) onStickerPinned(*snapshot);
    }
    if (onStickersChanged) onStickersChanged();
    return made.id;
}

void PinnedImageManager::stepOffHeldSpots(PinWindowHandle& window, const QUuid& id) const
{
    std::vector<QPointF> held;
    for (const auto& [otherID, other] : m_controllers) {
        if (otherID == id) continue;
        if (const auto otherWindow = other->window()) held.push_back(otherWindow->frame().topLeft());
    }
    // Right and down, or left and up where the screen ends; at most one step per other pin (after
    // that every spot tried was held by one of them).
    double direction = 1;
    for (std::size_t tries = 0; tries < held.size(); ++tries) {
        const QPointF corner = window.frame().topLeft();
        if (std::ranges::none_of(held, [corner](QPointF spot) { return holdsTheSpot(corner, spot); })) return;
        const QPointF next = corner + direction * QPointF(kSpotStep, kSpotStep);
        moveTo(window, next);
        if (!pullOntoScreen(window) || window.frame().topLeft() == next) continue;
        // The screen ends there.
        if (direction < 0) return;
        direction = -1;
        moveTo(window, corner - QPointF(kSpotStep, kSpotStep));
        pullOntoScreen(window);
    }
}

void PinnedImageManager::annotate(const PinnedContentPayload& payload,
                                  std::optional<QRectF> sourceWindowFrame, bool translating,
                                  std::function<void(const AnnotationResult&)> onResult)
{
    const auto made = makeController(payload, sourceWindowFrame, std::nullopt);
    PinnedImageWindowControlling& controller = *made.controller;
    controller.show(true);
    controller.setEditAnnotateOrigin(true);
    controller.setEditOnResult(std::move(onResult));
    controller.beginEditing();
    if (translating && controller.isEditing()) {
        const auto translateMode = controller.editorTranslateMode();
        if (translateMode && !*translateMode) controller.toggleEditorTranslate();
    }
    // A new pin is open: the owner's view of the pins (the tray entry) must follow.
    if (onStickersChanged) onStickersChanged();
}

std::vector<PinnedStickerSnapshot> PinnedImageManager::snapshots() const
{
    std::vector<PinnedStickerSnapshot> result;
    for (const QUuid& id : m_creationOrder) {
        if (const auto* made = controller(id)) {
            if (auto snapshot = snapshotOf(*made, id)) result.push_back(std::move(*snapshot));
        }
    }
    return result;
}

void PinnedImageManager::hideController(PinnedImageWindowControlling& controller)
{
    if (const auto window = controller.window()) window->orderOut();
    controller.hideChrome();
    controller.sessionController().dismissZoomHUD();
    controller.setVideoWindowVisible(false);
}

void PinnedImageManager::showSticker(const QUuid& id)
{
    if (auto* found = controller(id)) found->show(false);
    if (onStickersChanged) onStickersChanged();
}

void PinnedImageManager::hideSticker(const QUuid& id)
{
    if (auto* found = controller(id)) hideController(*found);
    if (onStickersChanged) onStickersChanged();
}

void PinnedImageManager::closeSticker(const QUuid& id)
{
    if (auto* found = controller(id)) {
        if (const auto window = found->window()) window->close();
    }
}

void PinnedImageManager::setTextIsCode(bool isCode, const QUuid& id)
{
    if (auto* found = controller(id); found && found->payload().as<PinnedTextPayload>())
        found->sessionController().setCodeText(isCode);
    if (onStickersChanged) onStickersChanged();
}

std::optional<QRectF> PinnedImageManager::revealSticker(const QUuid& id)
{
    auto* found = controller(id);
    if (!found) return std::nullopt;
    const auto window = found->window();
    if (!window) return std::nullopt;
    if (!window->isVisible()) found->show(false);
    PinnedImageSessionController& session = found->sessionController();
    if (session.opacity() < revealMinimumOpacity) session.setOpacity(1.0);
    if (!pullOntoScreen(*window)) {
        const auto screens = window->screens();
        if (!screens.empty()) {
            const QRectF frame = window->frame();
            moveTo(*window,
                   screens.front().visibleFrame.center() - QPointF(frame.width() / 2, frame.height() / 2));
        }
    }
    window->orderFrontRegardless();
    if (onStickersChanged) onStickersChanged();
    return window->frame();
}

void PinnedImageManager::closeAll()
{
    // Each close unregisters its pin, so walk a copy.
    const std::vector<QUuid> ids = m_creationOrder;
    for (const QUuid& id : ids)
        closeSticker(id);
}

void PinnedImageManager::hideAll()
{
    for (const auto& [id, made] : m_controllers)
        hideController(*made);
    if (onStickersChanged) onStickersChanged();
}

void PinnedImageManager::showAll()
{
    for (const QUuid& id : std::vector<QUuid>(m_creationOrder)) {
        if (auto* found = controller(id)) found->show(false);
    }
    if (onStickersChanged) onStickersChanged();
}

void PinnedImageManager::toggleAllVisibility()
{
    switch (visibilityState()) {
    case PinnedStickerVisibilityState::someVisible: hideAll(); break;
    case PinnedStickerVisibilityState::allHidden: showAll(); break;
    case PinnedStickerVisibilityState::none: break;
    }
}

PinnedStickerVisibilityState PinnedImageManager::visibilityState() const
{
    if (m_controllers.empty()) return PinnedStickerVisibilityState::none;
    const bool anyVisible = std::ranges::any_of(m_controllers, [](const auto& entry) {
        const auto window = entry.second->window();
        return window && window->isVisible();
    });
    return anyVisible ? PinnedStickerVisibilityState::someVisible : PinnedStickerVisibilityState::allHidden;
}

void PinnedImageManager::suppressPassiveKeyRestorationForVisiblePinnedWindows()
{
    for (const auto& [id, made] : m_controllers) {
        const auto window = made->window();
        if (window && window->isVisible()) window->suppressPassiveKeyRestoration();
    }
}

Subscription PinnedImageManager::lowerAll()
{
    beginLowering();
    return Subscription([weak = std::weak_ptr<PinnedImageManager*>(m_self)] {
        if (const auto self = weak.lock(); self && *self) (*self)->endLowering();
    });
}

void PinnedImageManager::beginLowering()
{
    if (m_lowerings++ == 0) setAllLevels(pinnedStickerLoweredWindowLevel);
}

void PinnedImageManager::endLowering()
{
    // A dismissal without its presentation changes nothing.
    if (m_lowerings == 0) return;
    if (--m_lowerings == 0) setAllLevels(pinnedStickerWindowLevel);
}

void PinnedImageManager::setAllLevels(int level)
{
    for (const auto& [id, made] : m_controllers) {
        if (const auto window = made->window()) window->setLevel(level);
    }
}

} // namespace tulvo
