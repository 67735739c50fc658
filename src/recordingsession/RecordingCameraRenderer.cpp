#include "recordingsession/RecordingCameraRenderer.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/SerialQueue.h"
#include "diagnostics/ScreenshotDiagnostics.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tulvo {

namespace {

// The luminance is measured on a picture brought down to at most this many pixels a side: an area
// average, at a cost that does not grow with the camera's resolution.
constexpr int kLuminanceSampleSide = 64;

// A crop must be more than this many pixels on each side to be drawn.
constexpr double kSmallestCropSide = 1;

} // namespace

struct RecordingCameraRenderer::State {
    RecordingCameraRenderer* owner;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    ScreenshotDiagnostics& diagnostics;
    SerialQueue queue;

    // Guards the parameters, the hold's deadline and beginning, and the source size.
    mutable std::mutex lock;
    Parameters parameters;
    std::optional<double> holdDeadline;
    double holdBegan = 0;
    QSizeF sourceSize;

    // The camera picture waiting for the queue; a newer one replaces it.
    std::mutex pendingLock;
    std::optional<QImage> pending;
    bool drainQueued = false;

    // On the queue only.
    std::optional<double> lastFrameTime;
    std::optional<double> holdReference;
    int heldFrames = 0;
    std::optional<QImage> lastImage;
    std::optional<QImage> heldSource;

    // Last: ends first, so no queued or main-queue work runs once the renderer goes.
    Lifetime lifetime;

    State(RecordingCameraRenderer* owner, Deps deps)
        : owner(owner), mainQueue(std::move(deps.mainQueue)), clock(std::move(deps.clock)),
          diagnostics(deps.diagnostics), queue(deps.executor, kQueueLabel)
    {
    }

    bool holding() const
    {
        const std::lock_guard guard(lock);
        return holdDeadline.has_value();
    }

    Parameters currentParameters() const
    {
        const std::lock_guard guard(lock);
        return parameters;
    }

    std::optional<QImage> renderRecordingSize(const QImage& source)
    {
        {
            const std::lock_guard guard(lock);
            sourceSize = QSizeF(source.size());
        }
        return render(source, currentParameters());
    }

    void deliver(const QImage& image)
    {
        mainQueue->async(lifetime, [this, image] {
            if (owner->onFrame) owner->onFrame(image);
        });
    }

    void drain()
    {
        std::optional<QImage> frame;
        {
            const std::lock_guard guard(pendingLock);
            frame.swap(pending);
            drainQueued = false;
        }
        if (frame) intake(*frame);
    }

    // Whether the hold keeps `frame` back; ends the hold when it does not.
    bool heldBack(const QImage& frame, double now)
    {
        double deadline = 0;
        double began = 0;
        {
            const std::lock_guard guard(lock);
            if (!holdDeadline) return false;
            deadline = *holdDeadline;
            began = holdBegan;
        }
        const std::optional<double> luminance = meanLuminance(frame);
        ++heldFrames;
        const double reference = holdReference.value_or(0);
        const double threshold = std::max(kHoldReleaseShare * reference, kHoldReleaseFloor);
        const bool timedOut = now >= deadline;
        if (luminance && !timedOut && *luminance <= threshold) return true;

        diagnostics.write(QString::asprintf(
            "camera hold: released after %d frames, %.0fms, lum %.3f vs ref %.3f%s", heldFrames,
            (now - began) * 1000, luminance.value_or(-1), reference, timedOut ? " (TIMEOUT)" : ""));
        {
            const std::lock_guard guard(lock);
            holdDeadline.reset();
        }
        holdReference.reset();
        heldFrames = 0;
        return false;
    }

    void intake(const QImage& frame)
    {
        const double now = clock->uptime();
        if (lastFrameTime && now - *lastFrameTime < 1 / kMaximumFrameRate) return;
        if (frame.isNull()) return;
        if (heldBack(frame, now)) return;
        if (lastFrameTime && now - *lastFrameTime > kLoggedFrameGap)
            diagnostics.write(QString::asprintf("camera frames: %.0fms gap", (now - *lastFrameTime) * 1000));
        lastFrameTime = now;
        const std::optional<QImage> image = renderRecordingSize(frame);
        if (!image) return;
        lastImage = *image;
        heldSource = frame;
        deliver(*image);
    }

    void redrawHeldFrame()
    {
        if (holding() || !heldSource) return;
        const std::optional<QImage> image = renderRecordingSize(*heldSource);
        if (!image) return;
        lastImage = *image;
        deliver(*image);
    }
};

RecordingCameraRenderer::RecordingCameraRenderer(Deps deps)
    : m_state(std::make_shared<State>(this, std::move(deps)))
{
}

RecordingCameraRenderer::~RecordingCameraRenderer()
{
    m_state->lifetime.end();
}

void RecordingCameraRenderer::update(const Parameters& parameters)
{
    {
        const std::lock_guard guard(m_state->lock);
        m_state->parameters = parameters;
        if (m_state->holdDeadline) return;
    }
    State* state = m_state.get();
    m_state->queue.async(m_state->lifetime, [state] { state->redrawHeldFrame(); });
}

RecordingCameraRenderer::Parameters RecordingCameraRenderer::parameters() const
{
    return m_state->currentParameters();
}

void RecordingCameraRenderer::beginHold(double timeout)
{
    {
        const std::lock_guard guard(m_state->lock);
        m_state->holdBegan = m_state->clock->uptime();
        m_state->holdDeadline = m_state->holdBegan + timeout;
    }
    State* state = m_state.get();
    m_state->queue.async(m_state->lifetime, [state, timeout] {
        state->holdReference = state->lastImage ? meanLuminance(*state->lastImage).value_or(0) : 0;
        state->diagnostics.write(u"camera hold: begin ("_qs + QString::number(timeout) + u"s budget)"_qs);
    });
}

void RecordingCameraRenderer::releaseHeldFrame()
{
    State* state = m_state.get();
    m_state->queue.async(m_state->lifetime, [state] {
        state->heldSource.reset();
        state->lastImage.reset();
    });
}

void RecordingCameraRenderer::frameArrived(const QImage& frame)
{
    {
        const std::lock_guard guard(m_state->pendingLock);
        m_state->pending = frame;
        if (m_state->drainQueued) return;
        m_state->drainQueued = true;
    }
    State* state = m_state.get();
    m_state->queue.async(m_state->lifetime, [state] { state->drain(); });
}

QSizeF RecordingCameraRenderer::sourceSize() const
{
    const std::lock_guard guard(m_state->lock);
    return m_state->sourceSize;
}

std::optional<QImage> RecordingCameraRenderer::render(const QImage& source, const Parameters& parameters)
{
    const QSizeF sourceSize(source.size());
    const QRectF crop =
        RecordingCameraFraming::cropRect(sourceSize, parameters.aspect, parameters.zoom, parameters.pan);
    if (!(crop.width() > kSmallestCropSide && crop.height() > kSmallestCropSide)) return std::nullopt;
    const QSize target(std::max(1, qRound(parameters.targetPixelSize.width())),
                       std::max(1, qRound(parameters.targetPixelSize.height())));
    // The crop is measured from the bottom left; the picture's rows run from the top.
    const QRectF cropFromTop(crop.x(), sourceSize.height() - crop.y() - crop.height(), crop.width(),
                             crop.height());

    QImage picture(target, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (parameters.mirrored) {
            painter.translate(target.width(), 0);
            painter.scale(-1, 1);
        }
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(target)), source, cropFromTop);
    }

    QImage shaped(target, QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    {
        QPainter painter(&shaped);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(picture));
        const double radius = cornerRadius(parameters.shape, QSizeF(target));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), radius, radius);
    }
    return shaped;
}

std::optional<double> RecordingCameraRenderer::meanLuminance(const QImage& image)
{
    if (image.width() < 1 || image.height() < 1) return std::nullopt;
    const QImage sample = (image.width() > kLuminanceSampleSide || image.height() > kLuminanceSampleSide
                               ? image.scaled(kLuminanceSampleSide, kLuminanceSampleSide, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation)
                               : image)
                              .convertToFormat(QImage::Format_ARGB32);
    // Weighted by coverage: the transparent corners of a shaped picture are no part of what it shows.
    double weighted = 0;
    double coverage = 0;
    for (int y = 0; y < sample.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(sample.constScanLine(y));
        for (int x = 0; x < sample.width(); ++x) {
            const double alpha = qAlpha(row[x]) / 255.0;
            weighted +=
                alpha * (0.299 * qRed(row[x]) + 0.587 * qGreen(row[x]) + 0.114 * qBlue(row[x])) / 255.0;
            coverage += alpha;
        }
    }
    if (coverage <= 0) return 0;
    return weighted / coverage;
}

} // namespace tulvo
