#include "screenrecorder/RecordingCameraController.h"

#include "screenrecorder/RecordingCameraControllerState.h"

#include "core/MainQueue.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "multimedia/CameraSource.h"
#include "settings/AppSettings.h"
#include "settings/SettingsService.h"

#include <QLoggingCategory>

#include <chrono>

namespace tulvo {

namespace camera_controller_detail {

Q_LOGGING_CATEGORY(cameraLog, "tulvo.recording.camera")

CameraQuality cameraQuality(RecordingCameraQuality quality)
{
    return quality == RecordingCameraQuality::hd1080 ? CameraQuality::hd1080 : CameraQuality::hd720;
}

QString qualityName(RecordingCameraQuality quality)
{
    return quality == RecordingCameraQuality::hd1080 ? QStringLiteral("hd1080") : QStringLiteral("hd720");
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

int levelFor(RecordingCameraStage stage)
{
    return stage == RecordingCameraStage::arming ? kRecordingCameraArmingLevel
                                                 : kRecordingCameraRecordingLevel;
}

} // namespace camera_controller_detail

using namespace camera_controller_detail;

std::optional<RecordingCameraController::State::Geometry> RecordingCameraController::State::geometry() const
{
    const QSizeF regionSize = region.size();
    const double preferred = options.resolvedSize(regionSize);
    const auto content = RecordingCameraLayout::contentSize(options.shape, preferred, regionSize);
    if (!content) return std::nullopt;
    const QSizeF box = RecordingCameraLayout::boxSize(*content);
    return Geometry{preferred, *content, RecordingCameraLayout::frame(preferences.position(), box, region)};
}

RecordingCameraController::RecordingCameraController(Deps deps) : d(std::make_shared<State>(deps)) {}

RecordingCameraController::~RecordingCameraController()
{
    m_lifetime.end();
    hideBubble();
}

std::optional<std::uint32_t> RecordingCameraController::overlayWindowID() const
{
    return d->overlayWindowID;
}

bool RecordingCameraController::isAvailable() const
{
    return d->available;
}

const RecordingCameraOptions& RecordingCameraController::options() const
{
    return d->options;
}

RecordingCameraStage RecordingCameraController::stage() const
{
    return d->stage;
}

QRectF RecordingCameraController::regionRect() const
{
    return d->region;
}

bool RecordingCameraController::isPaused() const
{
    return d->paused;
}

bool RecordingCameraController::isShowing() const
{
    return d->panel != nullptr;
}

std::optional<QRectF> RecordingCameraController::bubbleFrame() const
{
    if (!d->panel) return std::nullopt;
    return d->panel->frame();
}

bool RecordingCameraController::isMenuOpen() const
{
    return d->menuOpen;
}

void RecordingCameraController::prepare(QRectF region, const RecordingCameraOptions& options)
{
    reconfigure(region, options, d->stage);
    if (options.enabled && !d->available)
        d->deps.diagnostics.write(
            QStringLiteral("camera: unavailable for this session (region %1)").arg(rectText(region)));
}

void RecordingCameraController::reconfigure(QRectF region, const RecordingCameraOptions& options,
                                            RecordingCameraStage stage)
{
    const auto previousWindowID = d->overlayWindowID;
    const bool hadPanel = d->panel != nullptr;
    const bool deviceChanged = options.deviceID != d->options.deviceID;

    d->region = region;
    d->options = options;
    d->stage = stage;
    if (d->panel) d->panel->setLevel(levelFor(stage));

    d->available = isUsable(region, options);
    if (d->available && options.enabled) {
        // Another camera: close this one first; the bubble comes back with the new one.
        if (deviceChanged) hideBubble();
        if (d->panel) {
            applyGeometry();
            applyRendererParameters();
            if (d->stage == RecordingCameraStage::arming) applyQuality();
        } else {
            showBubble();
        }
    } else {
        hideBubble();
    }

    if (hadPanel != (d->panel != nullptr) && onEnabledChange) onEnabledChange();
    if (previousWindowID != d->overlayWindowID && onOverlayWindowsChanged) onOverlayWindowsChanged();
}

bool RecordingCameraController::isUsable(QRectF region, const RecordingCameraOptions& options) const
{
    if (!d->deps.camera.isAuthorized()) return false;
    // The chosen camera, or the default one when it is gone.
    if (!d->deps.camera.defaultDevice()) return false;
    const double preferred = options.resolvedSize(region.size());
    const double side = std::min(preferred, RecordingCameraLayout::maximumSide(options.shape, region.size()));
    return side >= RecordingCameraLayout::minimumSide;
}

void RecordingCameraController::prepareCamera(std::function<void(bool ready)> answer)
{
    if (!answer) return;
    d->deps.mainQueue->async(m_lifetime, [this, answer = std::move(answer)] {
        // The asker turned the camera off while waiting: a late yes must not bring the preview back.
        if (!d->deps.settings.current().recordingCameraEnabled) return;
        answer(d->deps.camera.isAuthorized() && d->deps.camera.defaultDevice().has_value());
    });
}

std::vector<std::pair<QString, QString>> RecordingCameraController::availableCameras() const
{
    std::vector<std::pair<QString, QString>> cameras;
    for (const CameraDevice& device : d->deps.camera.devices())
        cameras.emplace_back(device.id, device.name);
    return cameras;
}

void RecordingCameraController::setTemporarilyHidden(bool hidden)
{
    if (!d->panel) return;
    if (hidden)
        d->panel->orderOut();
    else
        d->panel->orderFront();
}

void RecordingCameraController::bringToFront()
{
    if (d->panel) d->panel->orderFront();
}

void RecordingCameraController::showBubble()
{
    if (d->panel) return;
    const auto geometry = d->geometry();
    if (!geometry) return;

    auto panel = d->deps.desktop.makeBubbleWindow(d->options);
    RecordingCameraBubbleWindow::Gestures gestures;
    gestures.onDragBegan = m_lifetime.bind([this] { dragBegan(); });
    gestures.onDrag = m_lifetime.bind([this](QSizeF delta) { dragBubble(delta); });
    gestures.onDragEnded = m_lifetime.bind([this] { dragEnded(); });
    gestures.onPan = m_lifetime.bind([this](QSizeF delta) { panBy(delta); });
    gestures.onScrollSize = m_lifetime.bind([this](double delta) { adjustSize(delta); });
    gestures.onScrollZoom = m_lifetime.bind([this](double delta) { adjustZoom(delta); });
    gestures.canPan = [this, alive = std::weak_ptr<State>(d)] { return !alive.expired() && canPan(); };
    gestures.onMagnify = [this, alive = std::weak_ptr<State>(d)](double magnification, bool alt,
                                                                 QPointF pointer) {
        return !alive.expired() && handleMagnify(magnification, alt, pointer);
    };
    gestures.onMenu = m_lifetime.bind([this] { presentMenu(); });
    gestures.onContentSizeChange = m_lifetime.bind([this] { applyRendererParameters(); });
    panel->setGestures(std::move(gestures));
    panel->setLevel(levelFor(d->stage));
    panel->setFrame(geometry->frame, false);
    panel->setPaused(d->paused);
    panel->orderFront();

    d->panel = std::move(panel);
    d->overlayWindowID = d->panel->windowID();
    startCapture();
}

void RecordingCameraController::startCapture()
{
    if (!d->deps.camera.defaultDevice()) return; // the bubble keeps its placeholder
    const std::uint64_t generation = ++d->captureGeneration;
    d->renderer = d->deps.makeRenderer ? d->deps.makeRenderer() : nullptr;
    d->openedQuality = d->options.effectiveQuality();
    applyRendererParameters();

    // Pictures reach the bubble on the main thread, and only those of this opening of the camera.
    auto show = m_lifetime.bind([this, generation](const QImage& picture) {
        if (generation != d->captureGeneration || !d->panel) return;
        d->panel->showFrame(picture);
    });
    CameraSource::FrameHandler onFrame;
    if (d->renderer) {
        d->renderer->onFrame = std::move(show);
        // The camera is stopped before the renderer goes, and no picture arrives after stop().
        onFrame = [renderer = d->renderer.get()](const QImage& frame) { renderer->frameArrived(frame); };
    } else {
        onFrame = onMainThread<QImage>(d->deps.mainQueue, m_lifetime, std::move(show));
    }
    d->capturing = true;
    d->deps.camera.start(d->options.deviceID, cameraQuality(*d->openedQuality), std::move(onFrame),
                         m_lifetime.bind([this, generation](CameraError error) {
                             if (generation != d->captureGeneration) return;
                             if (error == CameraError::noDevice) return; // placeholder stays
                             captureFailed();
                         }));
    d->activeDevice = d->deps.camera.activeDevice();
}

void RecordingCameraController::captureFailed()
{
    const QString name = d->activeDevice ? d->activeDevice->name : QStringLiteral("the default camera");
    qCWarning(cameraLog).noquote()
        << QStringLiteral("[Tulvo] camera bubble: no usable input for %1").arg(name);
    hideBubble();
    d->available = false;
    if (onEnabledChange) onEnabledChange();
    if (onOverlayWindowsChanged) onOverlayWindowsChanged();
}

void RecordingCameraController::applyGeometry()
{
    if (!d->panel) return;
    const auto geometry = d->geometry();
    if (!geometry) {
        hideBubble();
        return;
    }
    d->panel->apply(d->options);
    d->panel->setFrame(geometry->frame, false);
}

void RecordingCameraController::applyRendererParameters()
{
    if (!d->panel || !d->renderer) return;
    const QSizeF regionSize = d->region.size();
    const double preferred = d->options.resolvedSize(regionSize);
    const double aspect = aspectRatio(d->options.shape);
    RecordingCameraRenderer::Parameters parameters;
    parameters.targetPixelSize = RecordingCameraFraming::targetPixelSize(d->panel->pictureSize(), preferred,
                                                                         aspect, d->panel->backingScale());
    parameters.aspect = aspect;
    parameters.zoom = d->options.zoom;
    parameters.pan = d->options.pan;
    parameters.mirrored = d->options.mirrored;
    parameters.background = d->options.background;
    parameters.shape = d->options.shape;
    d->renderer->update(parameters);
}

void RecordingCameraController::applyQuality()
{
    const RecordingCameraQuality quality = d->options.effectiveQuality();
    if (!d->capturing || d->openedQuality == quality) return;
    const auto previous = d->openedQuality;
    d->openedQuality = quality;
    if (d->renderer) d->renderer->beginHold(RecordingCameraRenderer::kQualitySwitchHoldSeconds);
    const auto started = std::chrono::steady_clock::now();
    d->deps.camera.setQuality(cameraQuality(quality));
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    d->deps.diagnostics.write(
        QStringLiteral("camera preset: %1 → %2 committed in %3ms")
            .arg(previous ? qualityName(*previous) : QStringLiteral("nil"), qualityName(quality))
            .arg(milliseconds, 0, 'f', 0));
}

void RecordingCameraController::hideBubble()
{
    if (d->renderer) d->renderer->releaseHeldFrame();
    if (d->capturing) {
        d->deps.camera.stop();
        d->capturing = false;
    }
    // Pictures still on their way belong to the capture just closed.
    ++d->captureGeneration;
    d->renderer.reset();
    d->activeDevice.reset();
    d->openedQuality.reset();
    if (d->panel) {
        d->panel->orderOut();
        d->panel.reset();
    }
    d->overlayWindowID.reset();
}

// Armed preview

bool RecordingCameraController::hasArmedPreview() const
{
    return d->armedPreview;
}

void RecordingCameraController::showArmedPreview(QRectF region, const RecordingCameraOptions& options)
{
    if (options.enabled) {
        if (d->armedPreview) {
            reconfigure(region, options, RecordingCameraStage::arming);
        } else {
            d->stage = RecordingCameraStage::arming;
            d->armedPreview = true;
            prepare(region, options);
        }
        return;
    }
    if (d->handingOff) return;
    if (d->armedPreview) hideBubble();
    d->armedPreview = false;
    d->handingOff = false;
}

void RecordingCameraController::updateArmedPreview(QRectF region)
{
    if (!d->armedPreview) return;
    reconfigure(region, d->options, RecordingCameraStage::arming);
}

void RecordingCameraController::suspendArmedPreview()
{
    if (d->armedPreview && d->panel) d->panel->orderOut();
}

void RecordingCameraController::resumeArmedPreview(QRectF region)
{
    if (!d->armedPreview) return;
    reconfigure(region, d->options, RecordingCameraStage::arming);
    if (d->panel) d->panel->orderFront();
}

void RecordingCameraController::handOffArmedPreview()
{
    if (d->armedPreview) d->handingOff = true;
}

void RecordingCameraController::endArmedPreview(bool force)
{
    if (d->handingOff && !force) return;
    if (d->armedPreview) hideBubble();
    d->armedPreview = false;
    d->handingOff = false;
}

bool RecordingCameraController::takeArmedPreview()
{
    const bool had = d->armedPreview;
    d->armedPreview = false;
    d->handingOff = false;
    return had;
}

} // namespace tulvo
