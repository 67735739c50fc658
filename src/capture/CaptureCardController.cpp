#include "capture/CaptureCardController.h"

#include "capture/CaptureCardDrag.h"
#include "capture/CaptureCardGeometry.h"
#include "capture/ScreenCaptureSettings.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "interfacesettings/LookSettings.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <vector>

namespace tulvo {

namespace capture_card_detail {

// Animation times, in seconds.
constexpr double kSlideInSeconds = 0.18;
constexpr double kRestackSeconds = 0.16;
constexpr double kFadeOutSeconds = 0.15;
constexpr double kSpringBackSeconds = 0.18;

struct Card {
    std::unique_ptr<CaptureCardPanel> panel;
    // The item last drawn into the card; none only before the first drawing.
    std::optional<CaptureCardItem> item;
    // The origin of the card's place in the stack.
    QPointF restingOrigin;
    // The running auto-dismiss countdown.
    std::optional<Cancellable> timer;
    // The auto-dismiss delay last scheduled; 0 or less keeps the card until it is dismissed.
    double duration = 0;
    // The view last reported the pointer on the card.
    bool isHovered = false;
};

// Half-open, so that a point on the seam of two screens belongs to one of them.
bool holds(const QRectF& rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

CaptureCardTheme themeFor(const LookSettings& look, const DesktopAppearance* appearance)
{
    const bool desktopIsDark =
        look.appearanceMode == AppearanceMode::system && appearance ? appearance->systemIsDark() : false;
    return {resolvedIsDark(look.appearanceMode, desktopIsDark), look.accentColor};
}

struct ControllerState : std::enable_shared_from_this<ControllerState> {
    std::shared_ptr<CaptureCardDesktop> desktop;
    std::shared_ptr<MainQueue> mainQueue;
    const DesktopAppearance* appearance = nullptr;
    // The look in effect, which every card is drawn in.
    const LookSettings* look = nullptr;
    // Oldest first.
    std::vector<std::shared_ptr<Card>> cards;
    Subscription settingsObservation;
    // The corner the stack was last laid out in; only a new card changes it.
    CaptureCardCorner currentCorner = CaptureCardCorner::bottomRight;
    // The name of the screen the newest card was shown on.
    std::optional<QString> currentScreen;
    // Cards taken off the screen, let go of on a later turn (outside the panel's own call). The
    // controller holds them, not the queued turn: a turn still queued when the program ends holds
    // nothing, so Qt's own clean-up never destroys a card's window.
    std::vector<std::shared_ptr<Card>> leaving;
    Lifetime lifetime;

    void letGoLater(std::shared_ptr<Card> card)
    {
        const bool first = leaving.empty();
        leaving.push_back(std::move(card));
        if (first)
            mainQueue->async(lifetime, [self = weak_from_this()] {
                if (const auto state = self.lock()) state->leaving.clear();
            });
    }

    bool holdsCard(const Card& card) const
    {
        return std::ranges::any_of(cards, [&](const auto& held) { return held.get() == &card; });
    }

    // `work` as a callback that runs with this controller and the card while both exist and the
    // card is still on screen.
    template <typename Work> auto forCard(const std::shared_ptr<Card>& card, Work work)
    {
        return [self = weak_from_this(), weakCard = std::weak_ptr<Card>(card),
                work = std::move(work)](auto&&... arguments) {
            const auto state = self.lock();
            const auto held = weakCard.lock();
            if (!state || !held || !state->holdsCard(*held)) return;
            work(*state, held, std::forward<decltype(arguments)>(arguments)...);
        };
    }

    void render(const CaptureCardItem& item, const std::shared_ptr<Card>& card)
    {
        card->item = item;
        CaptureCardHost host;
        host.item = item;
        host.onHoverChange = forCard(card, [](ControllerState& state, const std::shared_ptr<Card>& held,
                                              bool hovered) { state.setHovered(hovered, held); });
        host.onDismiss = forCard(card, [](ControllerState& state, const std::shared_ptr<Card>& held) {
            state.remove(held, true);
        });
        host.onSwipe = forCard(card, [](ControllerState& state, const std::shared_ptr<Card>& held,
                                        double offset) { state.swipe(*held, offset); });
        host.onSwipeEnd =
            forCard(card, [](ControllerState& state, const std::shared_ptr<Card>& held, double offset,
                             double velocity) { state.endSwipe(held, offset, velocity); });
        host.onSwipeCancel = forCard(
            card, [](ControllerState& state, const std::shared_ptr<Card>& held) { state.springBack(held); });
        host.corner = currentCorner;
        host.theme = themeFor(*look, appearance);
        card->panel->setContent(std::move(host));
    }

    void layout(CaptureCardCorner corner, const QRectF& rect, bool animated)
    {
        const int count = int(cards.size());
        for (int index = 0; index < count; ++index) {
            Card& card = *cards[std::size_t(index)];
            card.restingOrigin = CaptureCardController::stackedOrigin(index, count, corner, rect);
            const QRectF frame(card.restingOrigin, CaptureCardMetrics::size);
            if (animated)
                card.panel->animate(kRestackSeconds, CaptureCardAnimationCurve::easeOut, frame, std::nullopt,
                                    {});
            else
                card.panel->setFrame(frame);
        }
    }

    std::optional<QRectF> workAreaOf(const std::optional<CaptureCardScreen>& screen) const
    {
        if (!screen) return std::nullopt;
        return screen->workArea;
    }

    std::optional<QRectF> stackVisibleFrame() const
    {
        const auto screens = desktop->screens();
        std::optional<QRectF> stackScreen;
        if (currentScreen)
            for (const auto& screen : screens)
                if (screen.name == *currentScreen) {
                    stackScreen = screen.workArea;
                    break;
                }
        std::optional<QRectF> survivor;
        if (!cards.empty()) {
            const QPointF centre = cards.front()->panel->frame().center();
            for (const auto& screen : screens)
                if (holds(screen.frame, centre)) {
                    survivor = screen.workArea;
                    break;
                }
        }
        return captureStackFrame(stackScreen, survivor, workAreaOf(desktop->primaryScreen()));
    }

    void stopTimer(Card& card)
    {
        if (card.timer) card.timer->cancel();
        card.timer.reset();
    }

    // Takes the card by value: callers pass elements of `cards`, which this erases.
    void remove(std::shared_ptr<Card> card, bool animated)
    {
        // A card goes once: a second dismissal of the same card finds nothing to do.
        if (!holdsCard(*card)) return;
        stopTimer(*card);
        std::erase(cards, card);
        if (animated) {
            // The fade keeps the card; it lets go of it on a later turn, outside the panel's own call.
            card->panel->animate(kFadeOutSeconds, CaptureCardAnimationCurve::standard, std::nullopt, 0.0,
                                 [held = card, self = weak_from_this()]() mutable {
                                     auto card = std::move(held);
                                     if (!card) return;
                                     card->panel->orderOut();
                                     if (const auto state = self.lock()) state->letGoLater(std::move(card));
                                 });
        } else {
            card->panel->orderOut();
            letGoLater(card);
        }
        if (const auto frame = stackVisibleFrame()) layout(currentCorner, *frame, animated);
    }

    void scheduleAutoHide(const std::shared_ptr<Card>& card, double seconds)
    {
        stopTimer(*card);
        card->duration = seconds;
        if (!(seconds > 0)) return;
        card->timer = mainQueue->after(seconds, lifetime, [this, weakCard = std::weak_ptr<Card>(card)] {
            if (const auto held = weakCard.lock()) remove(held, true);
        });
    }

    void setHovered(bool hovered, const std::shared_ptr<Card>& card)
    {
        card->isHovered = hovered;
        if (!(card->duration > 0)) return;
        if (hovered)
            stopTimer(*card);
        else
            // The full delay starts again: the time already shown does not count.
            scheduleAutoHide(card, card->duration);
    }

    void swipe(Card& card, double offset)
    {
        card.panel->setFrame(QRectF(card.restingOrigin + QPointF(offset, 0), CaptureCardMetrics::size));
        card.panel->setAlpha(CaptureCardDrag::opacity(offset));
        stopTimer(card);
    }

    void springBack(const std::shared_ptr<Card>& card)
    {
        card->panel->animate(kSpringBackSeconds, CaptureCardAnimationCurve::easeOut,
                             QRectF(card->restingOrigin, CaptureCardMetrics::size), 1.0,
                             forCard(card, [](ControllerState& state, const std::shared_ptr<Card>& held) {
                                 // While the pointer rests on the card, leaving it starts the delay.
                                 if (!held->isHovered) state.scheduleAutoHide(held, held->duration);
                             }));
    }

    void endSwipe(const std::shared_ptr<Card>& card, double offset, double velocity)
    {
        if (!CaptureCardDrag::commits(offset, velocity, currentCorner)) {
            springBack(card);
            return;
        }
        const double target = offset + card->panel->frame().width() * outwardX(currentCorner);
        card->panel->animate(CaptureCardDrag::escapeDuration(velocity), CaptureCardAnimationCurve::easeIn,
                             QRectF(card->restingOrigin + QPointF(target, 0), CaptureCardMetrics::size), 0.0,
                             forCard(card, [](ControllerState& state, const std::shared_ptr<Card>& held) {
                                 state.remove(held, false);
                             }));
    }

    void applyLook()
    {
        const auto copy = cards;
        for (const auto& card : copy) {
            card->panel->setColorScheme(preferredColorScheme(look->appearanceMode));
            if (card->item) render(*card->item, card);
        }
    }
};

} // namespace capture_card_detail

using capture_card_detail::Card;
using capture_card_detail::ControllerState;

CaptureCardHandle::CaptureCardHandle(std::weak_ptr<ControllerState> controller, std::weak_ptr<Card> card)
    : m_controller(std::move(controller)), m_card(std::move(card))
{
}

void CaptureCardHandle::update(const CaptureCardItem& item) const
{
    const auto controller = m_controller.lock();
    const auto card = m_card.lock();
    if (!controller || !card || !controller->holdsCard(*card)) return;
    controller->render(item, card);
}

void CaptureCardHandle::dismiss() const
{
    const auto controller = m_controller.lock();
    const auto card = m_card.lock();
    if (!controller || !card) return;
    controller->remove(card, true);
}

CaptureCardController::CaptureCardController(Deps deps) : m_state(std::make_shared<ControllerState>())
{
    m_state->desktop = std::move(deps.desktop);
    m_state->mainQueue = std::move(deps.mainQueue);
    m_state->appearance = deps.appearance;
    m_state->look = &deps.settings.current<LookSettings>();
    // Only the look of the cards follows the settings; a new corner or delay applies to the next card.
    m_state->settingsObservation =
        deps.settings.subscribe<LookSettings>([weak = std::weak_ptr<ControllerState>(m_state)](
                                                  const LookSettings& previous, const LookSettings& current) {
            const auto state = weak.lock();
            if (!state || previous == current) return;
            state->applyLook();
        });
}

CaptureCardController::~CaptureCardController()
{
    m_state->lifetime.end();
}

std::optional<CaptureCardHandle> CaptureCardController::show(const CaptureCardItem& item,
                                                             const ScreenCaptureSettings& cardSettings,
                                                             const std::optional<CaptureCardScreen>& screen)
{
    if (!cardSettings.cardEnabled) return std::nullopt;
    ControllerState& state = *m_state;

    std::optional<CaptureCardScreen> target = screen;
    if (!target) {
        const QPointF cursor = state.desktop->cursorPosition();
        for (const auto& candidate : state.desktop->screens())
            if (capture_card_detail::holds(candidate.frame, cursor)) {
                target = candidate;
                break;
            }
    }
    if (!target) target = state.desktop->primaryScreen();
    // Without any screen the card is laid out at the origin; it may be off screen, but nothing fails.
    const QRectF visibleFrame = target ? target->workArea : QRectF();

    while (int(state.cards.size()) >= maxStack)
        state.remove(state.cards.front(), true);

    auto card = std::make_shared<Card>();
    card->panel = state.desktop->makePanel();
    state.cards.push_back(card);
    card->panel->setColorScheme(preferredColorScheme(state.look->appearanceMode));
    state.currentCorner = cardSettings.cardCorner;
    state.currentScreen = target ? std::optional(target->name) : std::nullopt;
    state.render(item, card);

    const int count = int(state.cards.size());
    card->restingOrigin = stackedOrigin(count - 1, count, state.currentCorner, visibleFrame);
    const QRectF resting(card->restingOrigin, CaptureCardMetrics::size);
    card->panel->setAlpha(0);
    card->panel->setFrame(resting.translated(slideInDX(state.currentCorner), 0));
    card->panel->orderFront();
    card->panel->animate(capture_card_detail::kSlideInSeconds, CaptureCardAnimationCurve::easeOut, resting,
                         1.0, {});
    state.layout(state.currentCorner, visibleFrame, true);
    state.scheduleAutoHide(card, double(cardSettings.cardDismissSeconds));
    return CaptureCardHandle(m_state, card);
}

void CaptureCardController::dismiss(bool animated)
{
    const auto copy = m_state->cards;
    for (const auto& card : copy)
        m_state->remove(card, animated);
}

bool CaptureCardController::isVisible() const
{
    return std::ranges::any_of(m_state->cards, [](const auto& card) { return card->panel->isVisible(); });
}

int CaptureCardController::visibleCount() const
{
    return int(m_state->cards.size());
}

QPointF CaptureCardController::stackedOrigin(int index, int count, CaptureCardCorner corner,
                                             const QRectF& rect)
{
    const QPointF corned = origin(corner, CaptureCardMetrics::size, rect, CaptureCardMetrics::screenInset);
    const double step = (count - index - 1) * (CaptureCardMetrics::height + CaptureCardMetrics::stackSpacing);
    // Away from the corner: up from a bottom corner (y down), down from a top one.
    return {corned.x(), isBottom(corner) ? corned.y() - step : corned.y() + step};
}

} // namespace tulvo
