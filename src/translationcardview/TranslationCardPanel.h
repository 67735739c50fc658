#pragma once

// The window of one translation card: a frameless, shadowless top-level that stays above other
// windows and hosts the card's view. It takes its first size from the stored card size, goes to the
// top-right corner of a screen (cascading past other cards), grows and shrinks with its content in
// the stacked layout, keeps the user's size in the side-by-side layout and stores the size the user
// drags to. Keys, Ctrl/Alt+wheel, Ctrl+drag and touchpad pinches become card actions.
//
// Its placement rules are TranslationCardGeometry's, in the desktop's y-up coordinates; frameYUp()
// and setFrameYUp() are where they meet Qt's. The panel owns its model. Main thread only.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "translationcard/TranslationCardTextSize.h"
#include "translationcardview/TranslationCardChrome.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class CardDesktop;
class DesktopCompositing;
class MainQueue;
class PinnedStickerMagnifyEventRouter;
class TranslationPreferences;
class TranslationResultModel;
class TranslationResultView;

class TranslationCardPanel final : public QWidget {
    Q_OBJECT
public:
    // The card's height beyond its content.
    static constexpr double kChromeHeight = 36;
    static constexpr double kMinimumWidth = 320;
    static constexpr double kMinimumHeight = 180;
    // A stacked card grows down to this far above the bottom of the visible area.
    static constexpr double kBottomMargin = 8;
    static constexpr double kDefaultWidth = 480;
    static constexpr double kDefaultHeight = 280;
    // Where the cards go when there is no screen at all.
    static constexpr QRectF kFallbackVisibleFrame{0, 0, 1440, 900};
    // Scroll distance of one wheel notch (an angle of 120), so one notch is one text-size step.
    static constexpr double kScrollPerNotch = 6;
    // A move by the window manager counts as ended once the window has been still this long.
    static constexpr double kMoveSettleSeconds = 0.25;

    using ViewFactory = std::function<std::unique_ptr<TranslationResultView>(TranslationResultModel&)>;

    // Everything given by reference must outlive the panel.
    struct Deps {
        std::unique_ptr<TranslationResultModel> model;
        TranslationPreferences& preferences;
        const CardDesktop& desktop;
        PinnedStickerMagnifyEventRouter& pinchRouter;
        std::shared_ptr<MainQueue> mainQueue;
        // Makes the card's view for the model.
        ViewFactory makeView;
        // Whether the desktop composites windows; without an answer, or without compositing, the
        // card is opaque (square corners in the card's colour) instead of showing black corners.
        DesktopCompositing* compositing = nullptr;
    };

    explicit TranslationCardPanel(Deps deps);
    ~TranslationCardPanel() override;

    TranslationResultModel& model() const { return *m_model; }
    TranslationResultView* view() const { return m_view; }
    CardResizeGrip* resizeGrip() const { return m_grip; }

    // Escape: the owner closes the card.
    std::function<void()> onDismiss;
    // The card stopped being the active window (the user clicked elsewhere).
    std::function<void()> onDeactivated;

    // The frame in the desktop's y-up coordinates.
    QRectF frameYUp() const;
    void setFrameYUp(const QRectF& frame);
    // The visible area of the card's screen (of the screen under the pointer, else the primary one,
    // when the card is on none), y-up.
    QRectF currentVisibleFrame() const;

    // Goes to the top-right corner of the visible area of the first screen that `rect` (y-up)
    // touches, stepping past the frames (y-up) of the cards already open.
    void place(const QRectF& rect, const std::vector<QRectF>& occupied);
    // The stacked content needs `height`.
    void fit(double contentHeight);
    // The layout was switched.
    void applyLayoutChange();
    // A resize from the bottom-right corner: `delta` is the pointer's y-up move since `start`, the
    // y-up frame when the drag began.
    void resizeFromBottomRight(QSizeF delta, const QRectF& start);
    // Stores the card's width (and, side by side, its height) as the card size.
    void persistUserSize();
    // Starts moving the card with the pointer at `globalPosition` (Qt's coordinates).
    void beginMove(QPoint globalPosition);
    // A move started and has not settled yet.
    bool isMoving() const { return m_moving; }

    // Takes touchpad pinches over the card until stopListeningForPinch().
    void startListeningForPinch();
    void stopListeningForPinch();

    double growthLimit() const { return m_growthLimit; }
    bool isUserPositioned() const { return m_userPositioned; }
    bool isUserSized() const { return m_userSized; }
    std::optional<double> userHeight() const { return m_userHeight; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyHeight(double wanted);
    // After a move: back inside the visible area, and the growth limit from the new top edge.
    void settleAfterMove();
    // Settles after kMoveSettleSeconds without a further move.
    void settleWhenStill();
    QRectF primaryGeometry() const;
    bool handleWindowEvent(QEvent* event);

    std::unique_ptr<TranslationResultModel> m_model;
    TranslationPreferences& m_preferences;
    const CardDesktop& m_desktop;
    PinnedStickerMagnifyEventRouter& m_pinchRouter;
    std::shared_ptr<MainQueue> m_mainQueue;
    TranslationResultView* m_view = nullptr;
    CardResizeGrip* m_grip = nullptr;
    double m_growthLimit = std::numeric_limits<double>::max();
    bool m_userPositioned = false;
    // From a press on the card's background until the move it starts has settled: the window
    // manager holds the pointer meanwhile, so the card is not active but still in use.
    bool m_moving = false;
    bool m_userSized = false;
    double m_lastContentHeight = 0;
    std::optional<double> m_userHeight;
    bool m_listeningForPinch = false;
    bool m_placing = false;
    bool m_translucent = false;
    TranslationCardTextSize::PinchZoom m_pinch;
    CardWindowDrag m_drag;
    Cancellable m_moveSettle;
    // Last: ends first, so deferred work never runs once the panel is going.
    Lifetime m_lifetime;
};

} // namespace tulvo
