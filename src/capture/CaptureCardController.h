#pragma once

// The capture cards on screen: after every capture a small card appears in the corner the settings
// name, slides in, and goes away by itself after the settings' delay (paused while the pointer rests
// on it), when closed, when swiped out, or when a fourth card pushes the oldest out. At most three
// cards stack in the corner, newest nearest to it.
//
// The controller decides places, timing and stacking; the card view draws one card and reports
// hovering and swipes through the callbacks of its CaptureCardHost. Windows, screens and the pointer
// come through CaptureCardDesktop; every wait goes through the main queue and its clock.
//
// Main thread only.

#include "capture/CaptureCardItem.h"
#include "capture/CaptureCardPanel.h"
#include "core/Subscription.h"
#include "settings/SettingsChoices.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class CaptureCardController;
class DesktopAppearance;
class MainQueue;
namespace capture_card_detail {
struct ControllerState;
struct Card;
} // namespace capture_card_detail
class SettingsService;
struct ScreenCaptureSettings;

// One shown card, for updating or closing it later. Does nothing once the card or the controller is
// gone. Copies refer to the same card.
class CaptureCardHandle {
public:
    CaptureCardHandle() = default;

    // Draws `item` into the same card, in place, in the colours of the look in effect.
    void update(const CaptureCardItem& item) const;
    // Takes the card away with its fade.
    void dismiss() const;

private:
    friend class CaptureCardController;
    friend struct capture_card_detail::ControllerState;
    CaptureCardHandle(std::weak_ptr<capture_card_detail::ControllerState> controller,
                      std::weak_ptr<capture_card_detail::Card> card);

    std::weak_ptr<capture_card_detail::ControllerState> m_controller;
    std::weak_ptr<capture_card_detail::Card> m_card;
};

class CaptureCardController {
public:
    static constexpr int maxStack = 3;

    struct Deps {
        std::shared_ptr<CaptureCardDesktop> desktop;
        std::shared_ptr<MainQueue> mainQueue;
        // Its look is followed: a change redraws every card. Must outlive the controller.
        SettingsService& settings;
        // Whether the desktop looks dark now; none: it is light. Must outlive the controller.
        const DesktopAppearance* appearance = nullptr;
    };

    explicit CaptureCardController(Deps deps);
    ~CaptureCardController();
    CaptureCardController(const CaptureCardController&) = delete;
    CaptureCardController& operator=(const CaptureCardController&) = delete;

    // Shows a card for `item` on `screen` (none: the screen under the pointer, else the primary one),
    // in the look in effect, in the corner and for the time `card` gives. None when `card` turns
    // cards off.
    std::optional<CaptureCardHandle> show(const CaptureCardItem& item, const ScreenCaptureSettings& card,
                                          const std::optional<CaptureCardScreen>& screen = std::nullopt);
    // Takes every card away.
    void dismiss(bool animated);
    // Whether the window of at least one card is visible.
    bool isVisible() const;
    // The number of cards on screen.
    int visibleCount() const;

    // The origin of card `index` (0 is the oldest) of a stack of `count` in `corner` of `rect`: the
    // newest sits in the corner, each older one a card height and a gap further away from it.
    static QPointF stackedOrigin(int index, int count, CaptureCardCorner corner, const QRectF& rect);

private:
    std::shared_ptr<capture_card_detail::ControllerState> m_state;
};

} // namespace tulvo
