#pragma once

// The effects layer of a presentation surface and of a recording overlay: a transparent widget the
// size of its surface that draws, over whatever lies behind it, a soft glow in the effect colour under
// the pointer (the "highlight"), an expanding ring at each click and a dark pill with the last typed
// keys or shortcut near its bottom edge. It keeps no model beyond the pill's text and the rings under
// way: its owner tells it where the pointer is and what happened.
//
// Coordinates are the widget's own (y down). The widget never takes input (clicks pass to what lies
// under it) and clips what it draws to its bounds. Every change repaints only the rectangle it
// touched, so the glow can follow the pointer at 60 Hz.
//
// Without a compositing manager nothing the window draws can blend with the screen: the owner then
// turns translucency off, shapes its window to drawnRegion() and reshapes when told that the drawing
// changed. The rings and the pill are then drawn solid (a ring keeps its colour while it grows, the
// pill stays until its fade has run), since a half-transparent pixel would show dark; and the
// drawing stands still between two of its changes (animation frames included), so that a shape
// taken at a change is exactly what the next paint draws.
//
// Time: ring growth and the pill's fade are read from the injected clock; the frames of a running
// animation, the pill's 1.2 s fade delay and a ring's removal after 0.5 s are delayed work on the main
// queue, bound to the widget's lifetime. Main thread only.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class RecordingEffectsView final : public QWidget {
    Q_OBJECT

public:
    // The glow: a radial gradient 110 points across whose colour is the highlight at these opacities
    // from the centre (0.34), through the middle stop (0.16 at 0.55 of the radius), to the edge (0).
    static constexpr double glowDiameter = 110;
    static constexpr double glowCentreAlpha = 0.34;
    static constexpr double glowMiddleAlpha = 0.16;
    static constexpr double glowMiddleStop = 0.55;
    // A click ring: radius 26 points and line 3 points at full size; it grows from a quarter of that
    // size and fades from 0.85 to nothing over 0.45 s (ease-out), and is gone after 0.5 s.
    static constexpr double ringRadius = 26;
    static constexpr double ringLineWidth = 3;
    static constexpr double ringStartScale = 0.25;
    static constexpr double ringStartOpacity = 0.85;
    static constexpr double ringDuration = 0.45;
    static constexpr double ringLifetime = 0.5;
    // The key pill: black at 0.68, corner radius 8, 34 high, its text plus 28 wide (at least 44),
    // centred horizontally 26 points above the bottom edge; white monospaced semibold text of 17.
    // It fades out over 0.35 s once 1.2 s have passed without a new key.
    static constexpr double pillBackgroundAlpha = 0.68;
    static constexpr double pillCornerRadius = 8;
    static constexpr double pillHeight = 34;
    static constexpr double pillTextPadding = 28;
    static constexpr double pillMinimumWidth = 44;
    static constexpr double pillBottomMargin = 26;
    static constexpr int pillFontPixelSize = 17;
    static constexpr double pillHoldSeconds = 1.2;
    static constexpr double pillFadeSeconds = 0.35;
    // A run of plain characters is appended to while its text holds at most this many characters.
    static constexpr int pillRunJoinLimit = 17;
    // Frames of a running animation.
    static constexpr double frameSeconds = 1.0 / 60;

    // One ring as it is drawn now.
    struct Ring {
        QPointF centre;
        double radius = 0;
        double lineWidth = 0;
        double opacity = 0;
        QColor color;
    };

    RecordingEffectsView(std::shared_ptr<const Clock> clock, std::shared_ptr<MainQueue> mainQueue,
                         QWidget* parent = nullptr);
    ~RecordingEffectsView() override;

    // Stores the colour of the glow and of later rings (rings under way keep theirs); the glow is
    // recoloured at once. The alpha of `color` is ignored.
    void setHighlight(const QColor& color);
    // Centres the glow on `point` and shows it only when `visible`.
    void updateSpotlight(QPointF point, bool visible);
    // Hides the glow.
    void hideSpotlight();
    // Plays one click ring centred on `point`.
    void ripple(QPointF point);
    // Shows a key string in the pill and (re)starts its fade delay. A plain character joins the
    // pill's text when that text was plain too, the pill has not begun to fade and the text holds at
    // most 17 characters; anything else starts a new text.
    void showKeyCombo(const QString& text, bool isPlainChar);
    // Hides the pill at once; the next plain character starts a new text.
    void hideKeyPill();
    // hideSpotlight(), then hideKeyPill().
    void reset();

    // Whether what is drawn may blend with what lies behind (true at first): false draws the rings
    // and the pill solid.
    void setTranslucent(bool translucent);
    bool isTranslucent() const { return m_translucent; }
    // The pixels drawn now (exactly while solid): the glow's disc, each ring's line, the pill.
    QRegion drawnRegion() const;

    // What is drawn now, for tests and owners.
    QColor highlight() const { return m_highlight; }
    bool isSpotlightVisible() const { return m_glowVisible; }
    QPointF spotlightCentre() const { return m_glowCentre; }
    std::vector<Ring> rings() const;
    QString pillText() const { return m_pillText; }
    // 1 while shown, falling to 0 while fading, 0 when hidden.
    double pillOpacity() const;
    QRectF pillFrame() const { return m_pillFrame; }

    // The pill's width for `text`: the text's width in the pill font plus 28, at least 44.
    static double pillWidth(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    // After every change of what is drawn, animation frames included.
    void drawingChanged();

private:
    struct RunningRing {
        QPointF centre;
        QColor color;
        double startedAt = 0;
        std::uint64_t id = 0;
    };

    QRectF glowRect() const;
    QRectF ringBounds(const RunningRing& ring) const;
    // The time the drawing stands at: now while translucent, else that of the last change.
    double drawingTime() const;
    static QRegion solidRing(const Ring& ring);
    QRegion solidPill() const;
    void redraw(const QRect& area);
    void placePill();
    void startFade();
    void scheduleFrame();
    void frame();
    void removeRing(std::uint64_t id);

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<MainQueue> m_mainQueue;
    QColor m_highlight;
    bool m_translucent = true;
    double m_drawnAt = 0;
    QPointF m_glowCentre;
    bool m_glowVisible = false;
    std::vector<RunningRing> m_rings;
    std::uint64_t m_nextRingID = 1;
    QString m_pillText;
    bool m_pillIsRun = false;
    bool m_pillShown = false;
    // Uptime at which the fade began; negative when not fading.
    double m_fadeStartedAt = -1;
    QRectF m_pillFrame;
    Cancellable m_fadeTimer;
    bool m_fadeTimerPending = false;
    Cancellable m_frameTimer;
    bool m_framePending = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
