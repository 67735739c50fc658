// The user's operations on a showing camera bubble: moving, sizing, zooming, panning, switching on and
// off, pausing and the camera menu.

#include "screenrecorder/RecordingCameraController.h"

#include "screenrecorder/RecordingCameraControllerState.h"

#include "settings/AppSettings.h"
#include "settings/SettingFields.h"
#include "settings/SettingsService.h"

#include <cmath>

namespace tulvo {

namespace camera_interactions_detail {

// Zoom changes this small are no change.
constexpr double kZoomEpsilon = 0.0001;
// An Alt-pinch zooms by the magnification times this.
constexpr double kPinchZoomFactor = 1.5;
// The crop must be able to move more than this many camera pixels for the picture to be panned.
constexpr double kMinimumPanFreedom = 0.5;
// Gap between a rectangle and the menu opened beside it.
constexpr double kMenuGap = 4;

} // namespace camera_interactions_detail

using namespace camera_interactions_detail;

void RecordingCameraController::dragBegan()
{
    d->dragStartOrigin = d->panel ? d->panel->frame().topLeft() : QPointF();
}

void RecordingCameraController::dragBubble(QSizeF delta)
{
    if (!d->panel) return;
    const QRectF frame = d->panel->frame();
    const QPointF candidate = d->dragStartOrigin + QPointF(delta.width(), delta.height());
    const QPointF relative = RecordingCameraLayout::relative(candidate, frame.size(), d->region);
    const QPointF snapped = RecordingCameraLayout::snapped(relative, frame.size(), d->region);
    d->panel->setFrame(RecordingCameraLayout::frame(snapped, frame.size(), d->region), false);
    d->preferences.setPosition(snapped);
}

void RecordingCameraController::dragEnded()
{
    if (!d->panel) return;
    const QRectF frame = d->panel->frame();
    d->preferences.setPosition(RecordingCameraLayout::relative(frame.topLeft(), frame.size(), d->region));
}

void RecordingCameraController::moveToCorner(RecordingCameraCorner corner)
{
    if (!d->panel) return;
    d->preferences.setPosition(relativePosition(corner));
    const QRectF current = d->panel->frame();
    const QRectF target = RecordingCameraLayout::frame(relativePosition(corner), current.size(), d->region);
    if (target == current) return;
    d->panel->setFrame(target, true);
}

void RecordingCameraController::follow(QRectF regionRect)
{
    d->region = regionRect;
    if (!d->panel) return;
    const QRectF current = d->panel->frame();
    d->panel->setFrame(RecordingCameraLayout::frame(d->preferences.position(), current.size(), d->region),
                       false);
}

void RecordingCameraController::adjustSize(double delta)
{
    if (!d->panel) return;
    const QSizeF regionSize = d->region.size();
    const double current = d->options.resolvedSize(regionSize);
    const auto side = RecordingCameraLayout::clampedSide(current + delta, d->options.shape, regionSize);
    if (!side || *side == current) return;
    d->deps.settings.set(setting::recordingCameraSize, static_cast<std::int64_t>(*side));
    RecordingCameraOptions next = d->options;
    next.size = *side;
    reconfigure(d->region, next, d->stage);
}

void RecordingCameraController::adjustZoom(double delta)
{
    if (!d->panel) return;
    const double zoom = std::clamp(d->options.zoom + delta, RecordingCameraOptions::minimumZoom,
                                   RecordingCameraOptions::maximumZoom);
    if (std::abs(zoom - d->options.zoom) <= kZoomEpsilon) return;
    RecordingCameraOptions next = d->options;
    next.zoom = zoom;
    if (zoom == RecordingCameraOptions::minimumZoom) next.pan = QPointF(0, 0);
    d->preferences.setFraming({next.zoom, next.pan}, next.deviceID);
    reconfigure(d->region, next, d->stage);
}

void RecordingCameraController::panBy(QSizeF delta)
{
    if (!d->panel || !d->renderer) return;
    const QSizeF source = d->renderer->sourceSize();
    if (!(source.width() > 0)) return;
    const QPointF pan = RecordingCameraFraming::pannedBy(
        QPointF(delta.width(), delta.height()), d->options.pan, source, aspectRatio(d->options.shape),
        d->options.zoom, d->panel->pictureSize(), d->options.mirrored);
    if (pan == d->options.pan) return;
    RecordingCameraOptions next = d->options;
    next.pan = pan;
    d->preferences.setFraming({next.zoom, next.pan}, next.deviceID);
    reconfigure(d->region, next, d->stage);
}

bool RecordingCameraController::canPan() const
{
    if (!d->panel || !d->renderer) return false;
    const QSizeF source = d->renderer->sourceSize();
    if (!(source.width() > 0)) return false;
    const QSizeF freedom =
        RecordingCameraFraming::freedom(source, aspectRatio(d->options.shape), d->options.zoom);
    return freedom.width() > kMinimumPanFreedom || freedom.height() > kMinimumPanFreedom;
}

bool RecordingCameraController::handleMagnify(double magnification, bool alt, QPointF pointer)
{
    if (!d->panel || !d->panel->isVisible() || magnification == 0) return false;
    const QRectF frame = d->panel->frame();
    const QRectF picture(
        frame.topLeft() + QPointF(RecordingCameraLayout::shadowPadding, RecordingCameraLayout::shadowPadding),
        d->panel->pictureSize());
    if (!picture.contains(pointer) || !d->panel->isFrontmostAt(pointer)) return false;
    if (alt) {
        adjustZoom(magnification * kPinchZoomFactor);
    } else {
        // Scaled from the side in force: an automatic size is stored as 0, which would not grow.
        adjustSize(magnification * d->options.resolvedSize(d->region.size()));
    }
    return true;
}

void RecordingCameraController::writeEnabled(bool on)
{
    d->deps.settings.set(setting::recordingCameraEnabled, on);
    RecordingCameraOptions next = d->options;
    next.enabled = on;
    reconfigure(d->region, next, d->stage);
}

void RecordingCameraController::toggle()
{
    if (!d->panel && !d->available) {
        d->deps.desktop.beep();
        return;
    }
    writeEnabled(!d->panel);
}

void RecordingCameraController::setEnabled(bool enabled)
{
    if (!d->panel) {
        if (!enabled) return;
        if (!d->available) {
            d->deps.desktop.beep();
            return;
        }
    } else if (enabled) {
        return;
    }
    writeEnabled(enabled);
}

void RecordingCameraController::setPaused(bool paused)
{
    if (d->paused == paused) return;
    d->paused = paused;
    if (d->panel) d->panel->setPaused(paused);
}

void RecordingCameraController::presentMenu(std::optional<QRectF> near)
{
    d->menuOpen = true;

    const RecordingCameraCapabilities capabilities(
        availableCameras(), RecordingCameraLayout::maximumSide(d->options.shape, d->region.size()), false);
    const auto nodes = RecordingCameraMenu::nodes(d->options, capabilities, d->deps.localizer);

    QPointF location = d->deps.desktop.pointerLocation();
    if (near) {
        double limit = 0;
        for (const auto& [frame, visible] : d->deps.desktop.screens()) {
            if (frame.intersects(*near)) {
                limit = visible.top();
                break;
            }
        }
        const double height = d->deps.desktop.menuHeight(nodes);
        // y up: a rectangle's minimum y is QRectF::top(), its maximum bottom().
        const double below = near->top() - kMenuGap;
        location = limit <= below - height ? QPointF(near->left(), below)
                                           : QPointF(near->left(), near->bottom() + kMenuGap + height);
    }

    std::optional<RecordingCameraAction> chosen;
    if (d->panel) {
        const int level = d->panel->level();
        d->panel->setLevel(std::min(level, kRecordingCameraMenuLevel));
        d->panel->orderFront();
        chosen = d->deps.desktop.popUpMenu(nodes, location);
        if (d->panel) {
            d->panel->setLevel(level);
            d->panel->orderFront();
        }
    } else {
        chosen = d->deps.desktop.popUpMenu(nodes, location);
    }
    d->menuOpen = false;
    if (chosen) handleMenu(*chosen);
}

void RecordingCameraController::handleMenu(const RecordingCameraAction& action)
{
    using Kind = RecordingCameraAction::Kind;

    if (action.kind == Kind::corner) {
        moveToCorner(action.corner);
        return;
    }
    RecordingCameraOptions next = RecordingCameraMenu::apply(action, d->options);
    if (action.kind == Kind::zoom || action.kind == Kind::resetFraming) {
        d->preferences.setFraming({next.zoom, next.pan}, next.deviceID);
        reconfigure(d->region, next, d->stage);
        return;
    }
    if (next == d->options) return;
    d->deps.settings.update(SettingsGroup::screenCapture, [&next](AppSettings& settings) {
        settings.recordingCameraDeviceID = next.deviceID;
        settings.recordingCameraSize = static_cast<std::int64_t>(next.size);
        settings.recordingCameraShape = next.shape;
        settings.recordingCameraMirrored = next.mirrored;
        settings.recordingCameraBackground = next.background;
    });
    d->preferences.setBorder(next.border);
    d->preferences.setShadow(next.shadow);
    d->preferences.setCenterStage(next.centerStage);
    if (next.deviceID != d->options.deviceID) {
        const auto framing = d->preferences.framing(next.deviceID);
        next.zoom = framing.zoom;
        next.pan = framing.pan;
    }
    reconfigure(d->region, next, d->stage);
}

} // namespace tulvo
