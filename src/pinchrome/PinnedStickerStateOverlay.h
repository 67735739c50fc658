#pragma once

// The transparent sheet laid over the live content of an interactive pin (a web page, a PDF, a
// document preview) while the pin behaves as a sticker. It takes every click inside the pin:
//
//   - a press and drag moves the pin window (the window follows from the first drag event; a press
//     that travels 2 points or less still counts as a click);
//   - a single click shows a hint pill ("double-click to browse") once the double-click interval has
//     passed without a second click; the pill fades in, stays 1.6 s and fades out (a press while it
//     is shown does not keep it there);
//   - a double click (or more) removes the pill and asks to browse (onDoubleClick);
//   - a right click asks for the pin's menu (onRightClick).
//
// Every press first lifts the pin window's key-focus gate and gives it the keyboard. Wheel turns go
// on to the content, to its first scroll area (depth first) or to the content itself without one,
// so the content scrolls without browsing; with Ctrl held (and neither Alt nor Super) they zoom the
// pin instead (onZoomScroll). The resize zones along the edges belong to the container above it.
//
// Coordinates are the widget's own and global ones of Qt (y down). Main thread.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;
class QVariantAnimation;

namespace tulvo {

class Localizer;

// A scroll step for zooming: the vertical delta (pixels when precise, wheel notches otherwise),
// whether it is precise, and the pointer's global position.
using PinnedZoomScrollHandler = std::function<void(double delta, bool precise, QPointF global)>;

// The pill that tells how to browse: white semibold text on black at 0.65, fully rounded ends. Its
// whole drawing is multiplied by `alpha`, which its fades animate. Takes no clicks.
class PinnedStickerBrowseHint final : public QWidget {
public:
    static constexpr double textPoints = 11;
    static constexpr double horizontalPadding = 12;
    static constexpr double verticalPadding = 6;
    static constexpr double backgroundOpacity = 0.65;

    PinnedStickerBrowseHint(QString text, QWidget* parent);

    const QString& text() const { return m_text; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    // The text's own box, sized to fit, and the pill around it.
    static QSizeF textSize(const QString& text);
    static QSize pillSize(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_alpha = 0;
};

struct PinnedStickerStateOverlayDeps {
    // The hint's text (required); must outlive the overlay.
    const Localizer* texts = nullptr;
    // Times the hint (required).
    std::shared_ptr<MainQueue> mainQueue;
};

class PinnedStickerStateOverlay final : public QWidget {
public:
    static constexpr double dragThreshold = 2;
    static constexpr double hintFadeInSeconds = 0.15;
    static constexpr double hintVisibleSeconds = 1.6;
    static constexpr double hintFadeOutSeconds = 0.3;

    explicit PinnedStickerStateOverlay(PinnedStickerStateOverlayDeps deps, QWidget* parent = nullptr);
    ~PinnedStickerStateOverlay() override;

    // Where plain wheel turns go; held weakly.
    void setForwardScrollTarget(QWidget* target) { m_forwardScrollTarget = target; }
    QWidget* forwardScrollTarget() const { return m_forwardScrollTarget; }

    std::function<void(const QMouseEvent&)> onRightClick;
    std::function<void()> onDoubleClick;
    PinnedZoomScrollHandler onZoomScroll;

    // The pill on screen (fading in, shown or fading out), or null.
    PinnedStickerBrowseHint* hintView() const { return m_hintView; }
    bool isMoving() const { return m_moveStart.has_value(); }

    // The first scroll area in `view` depth first: the view itself, else each child in turn, each
    // searched whole before the next; null without one.
    static QAbstractScrollArea* scrollableDescendant(QWidget* view);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct MoveStart {
        QPointF screen;
        QPoint origin;
    };

    void press(QMouseEvent& event, int clickCount);
    void showBrowseHint();
    void dismissHint();
    void placeHint();
    void fadeHint(PinnedStickerBrowseHint& hint, double to, double seconds, std::function<void()> completion);

    PinnedStickerStateOverlayDeps m_deps;
    QPointer<QWidget> m_forwardScrollTarget;
    std::optional<MoveStart> m_moveStart;
    bool m_didDrag = false;
    int m_pressClickCount = 0;
    QPointer<PinnedStickerBrowseHint> m_hintView;
    // The hint's pending steps: its appearance after a click, and the fade-out of the pill on screen.
    // A press stops only the appearance: a pill already shown still fades out in its time.
    Cancellable m_hintAppearance;
    Cancellable m_hintFadeOut;
    // Ends first: the hint's delayed steps are bound to it.
    Lifetime m_lifetime;
};

} // namespace tulvo
