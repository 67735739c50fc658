#include "recordingsession/RecordingCameraController.h"

#include "recordingsession/RecordingCameraControllerState.h"

#include "core/MainQueue.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "multimedia/CameraSource.h"
#include "recordingtargets/RecordingSettings.h"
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

RecordingCameraController::RecordingCameraController(Deps deps) : m_state(std::make_shared<State>(deps)) {}

RecordingCameraController::~RecordingCameraController()
{
    m_lifetime.end();
    hideBubble();
}

std::optional<std::uint32_t> RecordingCameraController::overlayWindowID() const
{
    return m_state->overlayWindowID;
}

bool RecordingCameraController::isAvailable() const
{
    return m_state->available;
}

const RecordingCameraOptions& RecordingCameraController::options() const
{
    return m_state->options;
}

RecordingCameraStage RecordingCameraController::stage() const
{
    return m_state->stage;
}

QRectF RecordingCameraController::regionRect() const
{
    return m_state->region;
}

bool RecordingCameraController::isPaused() const
{
    return m_state->paused;
}

bool RecordingCameraController::isShowing() const
{
    return m_state->panel != nullptr;
}

std::optional<QRectF> RecordingCameraController::bubbleFrame() const
{
    if (!m_state->panel) return std::nullopt;
    return m_state->panel->frame();
}

bool RecordingCameraController::isMenuOpen() const
{
    return m_state->menuOpen;
}

void RecordingCameraController::prepare(QRectF region, const RecordingCameraOptions& options)
{
    reconfigure(region, options, m_state->stage);
    if (options.enabled && !m_state->available)
        m_state->deps.diagnostics.write(
            QStringLiteral("camera: unavailable for this session (region %1)").arg(rectText(region)));
}

void RecordingCameraController::reconfigure(QRectF region, const RecordingCameraOptions& options,
                                            RecordingCameraStage stage)
{
    const auto previousWindowID = m_state->overlayWindowID;
    const bool hadPanel = m_state->panel != nullptr;
    const bool deviceChanged = options.deviceID != m_state->options.deviceID;

    m_state->region = region;
    m_state->options = options;
    m_state->stage = stage;
    if (m_state->panel) m_state->panel->setLevel(levelFor(stage));

    m_state->available = isUsable(region, options);
    if (m_state->available && options.enabled) {
        // Another camera: close this one first; the bubble comes back with the new one.
        if (deviceChanged) hideBubble();
        if (m_state->panel) {
            applyGeometry();
            applyRendererParameters();
            if (m_state->stage == RecordingCameraStage::arming) applyQuality();
        } else {
            showBubble();
        }
    } else {
        hideBubble();
    }

    if (hadPanel != (m_state->panel != nullptr) && onEnabledChange) onEnabledChange();
    if (previousWindowID != m_state->overlayWindowID && onOverlayWindowsChanged) onOverlayWindowsChanged();
}

bool RecordingCameraController::isUsable(QRectF region, const RecordingCameraOptions& options) const
{
    if (!m_state->deps.camera.isAuthorized()) return false;
    // The chosen camera, or the default one when it is gone.
    if (!m_state->deps.camera.defaultDevice()) return false;
    const double preferred = options.resolvedSize(region.size());
    const double side = std::min(preferred, RecordingCameraLayout::maximumSide(options.shape, region.size()));
    return side >= RecordingCameraLayout::minimumSide;
}

void RecordingCameraController::prepareCamera(std::function<void(bool ready)> answer)
{
    if (!answer) return;
    m_state->deps.mainQueue->async(m_lifetime, [this, answer = std::move(answer)] {
        // The asker turned the camera off while waiting: a late yes must not bring the preview back.
        if (!m_state->deps.settings.current<RecordingSettings>().cameraEnabled) return;
        answer(m_state->deps.camera.isAuthorized() && m_state->deps.camera.defaultDevice().has_value());
    });
}

std::vector<std::pair<QString, QString>> RecordingCameraController::availableCameras() const
{
    std::vector<std::pair<QString, QString>> cameras;
    for (const CameraDevice& device : m_state->deps.camera.devices())
        cameras.emplace_back(device.id, device.name);
    return cameras;
}

void RecordingCameraController::setTemporarilyHidden(bool hidden)
{
    if (!m_state->panel) return;
    if (hidden)
        m_state->panel->orderOut();
    else
        m_state->panel->orderFront();
}

void RecordingCameraController::bringToFront()
{
    if (m_state->panel) m_state->panel->orderFront();
}

void RecordingCameraController::showBubble()
{
    if (m_state->panel) return;
    const auto geometry = m_state->geometry();
    if (!geometry) return;

    auto panel = m_state->deps.desktop.makeBubbleWindow(m_state->options);
    RecordingCameraBubbleWindow::Gestures gestures;
    gestures.onDragBegan = m_lifetime.bind([this] { dragBegan(); });
    gestures.onDrag = m_lifetime.bind([this](QSizeF delta) { dragBubble(delta); });
    gestures.onDragEnded = m_lifetime.bind([this] { dragEnded(); });
    gestures.onPan = m_lifetime.bind([this](QSizeF delta) { panBy(delta); });
    gestures.onScrollSize = m_lifetime.bind([this](double delta) { adjustSize(delta); });
    gestures.onScrollZoom = m_lifetime.bind([this](double delta) { adjustZoom(delta); });
    gestures.canPan = [this, alive = std::weak_ptr<State>(m_state)] { return !alive.expired() && canPan(); };
    gestures.onMagnify = [this, alive = std::weak_ptr<State>(m_state)](double magnification, bool alt,
                                                                       QPointF pointer) {
        return !alive.expired() && handleMagnify(magnification, alt, pointer);
    };
    gestures.onMenu = m_lifetime.bind([this] { presentMenu(); });
    gestures.onContentSizeChange = m_lifetime.bind([this] { applyRendererParameters(); });
    panel->setGestures(std::move(gestures));
    panel->setLevel(levelFor(m_state->stage));
    panel->setFrame(geometry->frame, false);
    panel->setPaused(m_state->paused);
    panel->orderFront();

    m_state->panel = std::move(panel);
    m_state->overlayWindowID = m_state->panel->windowID();
    startCapture();
}

void RecordingCameraController::startCapture()
{
    if (!m_state->deps.camera.defaultDevice()) return; // the bubble keeps its placeholder
    const std::uint64_t generation = ++m_state->captureGeneration;
    m_state->renderer = m_state->deps.makeRenderer ? m_state->deps.makeRenderer() : nullptr;
    m_state->openedQuality = m_state->options.effectiveQuality();
    applyRendererParameters();

    // Pictures reach the bubble on the main thread, and only those of this opening of the camera.
    auto show = m_lifetime.bind([this, generation](const QImage& picture) {
        if (generation != m_state->captureGeneration || !m_state->panel) return;
        m_state->panel->showFrame(picture);
    });
    CameraSource::FrameHandler onFrame;
    if (m_state->renderer) {
        m_state->renderer->onFrame = std::move(show);
        // The camera is stopped before the renderer goes, and no picture arrives after stop().
        onFrame = [renderer = m_state->renderer.get()](const QImage& frame) {
            renderer->frameArrived(frame);
        };
    } else {
        onFrame = onMainThread<QImage>(m_state->deps.mainQueue, m_lifetime, std::move(show));
    }
    m_state->capturing = true;
    m_state->deps.camera.start(m_state->options.deviceID, cameraQuality(*m_state->openedQuality),
                               std::move(onFrame), m_lifetime.bind([this, generation](CameraError error) {
                                   if (generation != m_state->captureGeneration) return;
                                   if (error == CameraError::noDevice) return; // placeholder stays
                                   captureFailed();
                               }));
    m_state->activeDevice = m_state->deps.camera.activeDevice();
}

void RecordingCameraController::captureFailed()
{
    const QString name =
        m_state->activeDevice ? m_state->activeDevice->name : QStringLiteral("the default camera");
    qCWarning(cameraLog).noquote()
        << QStringLiteral("[Tulvo] camera bubble: no usable input for %1").arg(name);
    hideBubble();
    m_state->available = false;
    if (onEnabledChange) onEnabledChange();
    if (onOverlayWindowsChanged) onOverlayWindowsChanged();
}

void RecordingCameraController::applyGeometry()
{
    if (!m_state->panel) return;
    const auto geometry = m_state->geometry();
    if (!geometry) {
        hideBubble();
        return;
    }
    m_state->panel->apply(m_state->options);
    m_state->panel->setFrame(geometry->frame, false);
}

void RecordingCameraController::applyRendererParameters()
{
    if (!m_state->panel || !m_state->renderer) return;
    const QSizeF regionSize = m_state->region.size();
    const double preferred = m_state->options.resolvedSize(regionSize);
    const double aspect = aspectRatio(m_state->options.shape);
    RecordingCameraRenderer::Parameters parameters;
    parameters.targetPixelSize = RecordingCameraFraming::targetPixelSize(
        m_state->panel->pictureSize(), preferred, aspect, m_state->panel->backingScale());
    parameters.aspect = aspect;
    parameters.zoom = m_state->options.zoom;
    parameters.pan = m_state->options.pan;
    parameters.mirrored = m_state->options.mirrored;
    parameters.background = m_state->options.background;
    parameters.shape = m_state->options.shape;
    m_state->renderer->update(parameters);
}

void RecordingCameraController::applyQuality()
{
    const RecordingCameraQuality quality = m_state->options.effectiveQuality();
    if (!m_state->capturing || m_state->openedQuality == quality) return;
    const auto previous = m_state->openedQuality;
    m_state->openedQuality = quality;
    if (m_state->renderer) m_state->renderer->beginHold(RecordingCameraRenderer::kQualitySwitchHoldSeconds);
    const auto started = std::chrono::steady_clock::now();
    m_state->deps.camera.setQuality(cameraQuality(quality));
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m_state->deps.diagnostics.write(
        QStringLiteral("camera preset: %1 → %2 committed in %3ms")
            .arg(previous ? qualityName(*previous) : QStringLiteral("nil"), qualityName(quality))
            .arg(milliseconds, 0, 'f', 0));
}

void RecordingCameraController::hideBubble()
{
    if (m_state->renderer) m_state->renderer->releaseHeldFrame();
    if (m_state->capturing) {
        m_state->deps.camera.stop();
        m_state->capturing = false;
    }
    // Pictures still on their way belong to the capture just closed.
    ++m_state->captureGeneration;
    m_state->renderer.reset();
    m_state->activeDevice.reset();
    m_state->openedQuality.reset();
    if (m_state->panel) {
        m_state->panel->orderOut();
        m_state->panel.reset();
    }
    m_state->overlayWindowID.reset();
}

// Armed preview

bool RecordingCameraController::hasArmedPreview() const
{
    return m_state->armedPreview;
}

void RecordingCameraController::showArmedPreview(QRectF region, const RecordingCameraOptions& options)
{
    if (options.enabled) {
        if (m_state->armedPreview) {
            reconfigure(region, options, RecordingCameraStage::arming);
        } else {
            m_state->stage = RecordingCameraStage::arming;
            m_state->armedPreview = true;
            prepare(region, options);
        }
        return;
    }
    if (m_state->handingOff) return;
    if (m_state->armedPreview) hideBubble();
    m_state->armedPreview = false;
    m_state->handingOff = false;
}

void RecordingCameraController::updateArmedPreview(QRectF region)
{
    if (!m_state->armedPreview) return;
    reconfigure(region, m_state->options, RecordingCameraStage::arming);
}

void RecordingCameraController::suspendArmedPreview()
{
    if (m_state->armedPreview && m_state->panel) m_state->panel->orderOut();
}

void RecordingCameraController::resumeArmedPreview(QRectF region)
{
    if (!m_state->armedPreview) return;
    reconfigure(region, m_state->options, RecordingCameraStage::arming);
    if (m_state->panel) m_state->panel->orderFront();
}

void RecordingCameraController::handOffArmedPreview()
{
    if (m_state->armedPreview) m_state->handingOff = true;
}

void RecordingCameraController::endArmedPreview(bool force)
{
    if (m_state->handingOff && !force) return;
    if (m_state->armedPreview) hideBubble();
    m_state->armedPreview = false;
    m_state->handingOff = false;
}

bool RecordingCameraController::takeArmedPreview()
{
    const bool had = m_state->armedPreview;
    m_state->armedPreview = false;
    m_state->handingOff = false;
    return had;
}

} // namespace tulvo
