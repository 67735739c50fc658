#pragma once

// The magnifying lens of presentation mode: a round 260-point window beside the pointer that shows
// the square around the pointer enlarged by the zoom. While it runs, a timer moves the lens 60 times
// a second, and a stream of the display reads the square on a thread of its own (MIT-SHM on X11)
// at 60 frames a second; each frame reaches the lens on the main thread, and a frame still waiting
// there is replaced by a newer one, so frames never queue up. X11 cannot leave our own windows out
// of what it reads, so the lens stays beside the square it reads (the gap), never over it.
//
// Coordinates are Qt's global ones (logical pixels, y down). Main thread, except where said.

#include "presentation/PresentationPlatform.h"
#include "presentationview/PresentationViewContext.h"

#include "core/Lifetime.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
class ScreenFrameStream;
}

namespace tulvo::presentationview {

// A display as the lens sees it.
struct LensScreen {
    std::uint32_t displayID = 0;
    QRectF frame;
    // Without the desktop's panels.
    QRectF available;
    // Device pixels per logical pixel.
    double scale = 1;
    bool operator==(const LensScreen&) const = default;
};

// Draws the picture clipped to a circle with a white rim; the window's background colour until the
// first picture comes.
class PresentationMagnifierView final : public QWidget {
public:
    static constexpr double kOvalInset = 2;
    static constexpr double kRimWidth = 3;
    static constexpr double kRimOpacity = 0.85;

    explicit PresentationMagnifierView(QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return m_image; }
    static void paintLens(QPainter& painter, const QRectF& bounds, const QImage& image, QColor background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

class PresentationMagnifier final : public PresentationMagnifierWindow {
public:
    static constexpr double kLensSide = 260;
    static constexpr int kTickMilliseconds = 1000 / 60;
    static constexpr int kFramesPerSecond = 60;
    // A display stream that could not start is tried again after this many ticks (a quarter second),
    // not at every tick.
    static constexpr int kRetryTicks = 15;

    // The side of the square read around the pointer: the lens side over the zoom (at least 1).
    static double sourceSide(double zoom);
    // How far the lens keeps from the pointer at this zoom.
    static double gap(double zoom);
    // Where the lens goes for a pointer: beside it in the free area of the screen under it (else of
    // the first screen, else in a rectangle the lens's size at the origin).
    static QPointF origin(QPointF pointer, QSizeF size, double zoom, const std::vector<LensScreen>& screens);
    // The square read around the pointer, moved inside the display where the pointer is near its
    // edge, relative to the display.
    static QRectF sourceRect(QPointF pointer, double zoom, const LensScreen& screen);

    struct Environment {
        // The pointer in global coordinates.
        std::function<QPointF()> pointer;
        // The displays, the primary first.
        std::function<std::vector<LensScreen>()> screens;
    };

    PresentationMagnifier(PresentationViewContext context, Environment environment);
    ~PresentationMagnifier() override;
    PresentationMagnifier(const PresentationMagnifier&) = delete;
    PresentationMagnifier& operator=(const PresentationMagnifier&) = delete;

    // Shows the lens by the pointer and starts following and reading; nothing when running.
    void start() override;
    // Hides the lens and stops following and reading; a frame still on its way is dropped.
    void stop() override;
    bool isRunning() const { return m_panel != nullptr; }

    double zoom() const { return m_zoom; }
    // Taken at the next tick.
    void setZoom(double zoom) override { m_zoom = zoom; }
    QPointF lastPointer() const { return m_lastPointer; }
    // After the displays changed: reads the display afresh and puts the lens by the last pointer.
    void reseat() override;
    // Moves the lens and points the reading at the square under the pointer (the timer calls it).
    void tick();

    // The lens window and view while running.
    QWidget* panel() const { return m_panel; }
    PresentationMagnifierView* view() const { return m_view; }
    // The X window of the lens; none when not running.
    std::optional<std::uint32_t> windowID() const override;

private:
    struct Reading;
    void applyShape();
    void deliver(QImage frame, std::uint64_t generation);

    PresentationViewContext m_context;
    Environment m_environment;
    QPointer<QWidget> m_panel;
    PresentationMagnifierView* m_view = nullptr;
    QTimer m_timer;
    double m_zoom = 2.5;
    QPointF m_lastPointer;
    std::unique_ptr<Reading> m_reading;
    // Counts readings, so a frame of an earlier one is never shown.
    std::uint64_t m_generation = 0;
    int m_retryIn = 0;
    Lifetime m_lifetime;
};

} // namespace tulvo::presentationview
