#pragma once

// One capture card, painted: the capture's picture filling a 196 × 138 rounded tile (or, for an
// audio recording, its levels and length), a play marker on a video, and, while the pointer rests
// on the card, a dimmed layer with the card's command buttons (CaptureCardCommands) along the bottom and a
// close button in the top right corner. A card shows exactly the actions its item carries.
//
// A pointer drag on the card is either a swipe, reported through the host's onSwipe/onSwipeEnd
// (the controller moves the window), or a file drag that carries the capture out to another
// program. The first movement decides: clearly horizontal and outward (toward the nearer side edge
// of the screen) is a swipe, anything else a file drag. A swipe pulled back inward past its start
// becomes a file drag; Escape gives a swipe up. A file drag dropped somewhere closes the card.
//
// The view owns no timers and moves no window. Positions of a drag are read in global coordinates,
// since the window follows a swipe. Main thread.

#include "capture/CaptureCardDrag.h"
#include "capture/CaptureCardEscapeWatcher.h"
#include "capture/CaptureCardPanel.h"
#include "captureview/CaptureFileDragCoordinator.h"
#include "core/Subscription.h"
#include "ui/PanelTheme.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace tulvo {

class CaptureCardCommands;
class CaptureGlyphButton;
class Clock;
class Localizer;

struct CaptureCardViewDeps {
    // The tooltip texts; must outlive the view.
    const Localizer* texts = nullptr;
    // Uptime, for the velocity of a swipe.
    std::shared_ptr<const Clock> clock;
    // Watches Escape while a swipe runs.
    std::unique_ptr<CaptureCardEscapeWatching> escapeWatcher;
    // Runs a file drag; empty runs Qt's drag.
    CaptureFileDragCoordinator::DragRunner dragRunner;
    // The commands of the row's buttons; gone (or none): the card shows only its close button.
    std::weak_ptr<CaptureCardCommands> commands;
};

class CaptureCardView final : public QWidget {
    Q_OBJECT

public:
    // The close button's side and its distance from the top and right edges.
    static constexpr double kDismissSide = 22;
    static constexpr double kDismissInset = 6;
    // The dimming over the picture while the pointer is on the card, and how fast it comes.
    static constexpr double kHoverDim = 0.45;
    static constexpr int kHoverMs = 120;
    static constexpr double kStrokeWidth = 1;
    // The video marker's diameter.
    static constexpr double kVideoMarkerSide = 30;
    // The audio face: levels 40 tall, inset 18 on both sides, bars 2 wide 1 apart; 8 between the
    // levels and the length.
    static constexpr double kWaveformHeight = 40;
    static constexpr double kWaveformInset = 18;
    static constexpr double kWaveformBarWidth = 2;
    static constexpr double kWaveformBarSpacing = 1;
    static constexpr double kAudioSpacing = 8;
    static constexpr double kNoWaveformSymbolSide = 22;
    static constexpr double kDurationPoints = 13;

    CaptureCardView(CaptureCardHost host, CaptureCardViewDeps deps, QWidget* parent = nullptr);
    ~CaptureCardView() override;

    // An audio recording's length: "m:ss" below an hour, "h:mm:ss" from an hour on; whole seconds,
    // rounded down.
    static QString durationText(double seconds);
    // The level bars of `samples` (0 ... 1) in a strip `width` wide: one height per bar, at most as
    // many bars as fit; each bar takes the loudest sample of its share.
    static std::vector<double> waveformBars(const std::vector<float>& samples, double width, double height);

    const CaptureCardHost& host() const { return m_host; }
    bool isHovered() const { return m_hovered; }
    // How far the hover dimming has come, 0 to 1 (it animates).
    double hoverAmount() const { return m_hoverAmount; }
    bool isBeingDragged() const { return m_isBeingDragged; }
    std::optional<CaptureCardDragMode> dragMode() const { return m_dragMode; }
    // The hover layer's buttons (the row, then the close button); none while not hovered.
    std::vector<CaptureGlyphButton*> buttons() const;
    CaptureFileDragCoordinator& fileDrag() { return m_drag; }

Q_SIGNALS:
    // A file drag of this card ended (after the card reacted to it). Whoever retires the view while
    // a drag runs waits for this before deleting it: the drag runs inside the view's own handler.
    void fileDragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool hovered);
    void showHoverLayer();
    void dropHoverLayer();
    // The pointer gesture: a press, the moves (a drag from 6 points on), the release. Each answers
    // whether the event belonged to a drag.
    void pointerPressed(const QMouseEvent& event);
    bool pointerMoved(const QMouseEvent& event);
    bool pointerReleased(const QMouseEvent& event);
    void dragChanged(const QMouseEvent& event);
    void dragEnded(const QMouseEvent& event);
    void openFace();
    bool beginFileDrag(const QMouseEvent& event);
    double swipeOffset(double x);
    double releaseVelocity() const;
    void resetDragState();
    void watchForEscape();
    void cancelSwipe();

    void paintImageFace(QPainter& painter, const QRectF& card);
    void paintAudioFace(QPainter& painter, const QRectF& card);
    void paintVideoMarker(QPainter& painter, const QRectF& card);

    CaptureCardHost m_host;
    PanelTheme m_theme;
    const Localizer* m_texts;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<CaptureCardEscapeWatching> m_escapeWatcher;
    std::weak_ptr<CaptureCardCommands> m_commands;
    // This card is on screen for the commands until the view goes.
    Subscription m_onScreen;
    CaptureFileDragCoordinator m_drag;
    QPixmap m_face;

    bool m_hovered = false;
    double m_hoverAmount = 0;
    QVariantAnimation* m_hoverAnimation = nullptr;
    std::vector<QPointer<CaptureGlyphButton>> m_buttons;

    bool m_isBeingDragged = false;
    // The pointer gesture: where the left button went down (global), and whether it became a drag.
    std::optional<QPointF> m_pressGlobal;
    bool m_dragging = false;
    std::optional<CaptureCardDragMode> m_dragMode;
    std::optional<double> m_swipeAnchorX;
    struct Sample {
        double x = 0;
        double time = 0;
    };
    std::optional<Sample> m_swipeSample;
    double m_swipeVelocity = 0;
    bool m_swipeCancelled = false;
};

} // namespace tulvo
