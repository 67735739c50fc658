// The user's operations on a showing camera bubble: moving, sizing, zooming, panning, switching on and
// off, pausing and the camera menu.

#include "recordingsession/RecordingCameraController.h"

#include "recordingsession/RecordingCameraControllerState.h"

#include "recordingtargets/RecordingSettings.h"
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
    m_state->dragStartOrigin = m_state->panel ? m_state->panel->frame().topLeft() : QPointF();
}

void RecordingCameraController::dragBubble(QSizeF delta)
{
    if (!m_state->panel) return;
    const QRectF frame = m_state->panel->frame();
    const QPointF candidate = m_state->dragStartOrigin + QPointF(delta.width(), delta.height());
    const QPointF relative = RecordingCameraLayout::relative(candidate, frame.size(), m_state->region);
    const QPointF snapped = RecordingCameraLayout::snapped(relative, frame.size(), m_state->region);
    m_state->panel->setFrame(RecordingCameraLayout::frame(snapped, frame.size(), m_state->region), false);
    m_state->preferences.setPosition(snapped);
}

void RecordingCameraController::dragEnded()
{
    if (!m_state->panel) return;
    const QRectF frame = m_state->panel->frame();
    m_state->preferences.setPosition(
        RecordingCameraLayout::relative(frame.topLeft(), frame.size(), m_state->region));
}

void RecordingCameraController::moveToCorner(RecordingCameraCorner corner)
{
    if (!m_state->panel) return;
    m_state->preferences.setPosition(relativePosition(corner));
    const QRectF current = m_state->panel->frame();
    const QRectF target =
        RecordingCameraLayout::frame(relativePosition(corner), current.size(), m_state->region);
    if (target == current) return;
    m_state->panel->setFrame(target, true);
}

void RecordingCameraController::follow(QRectF regionRect)
{
    m_state->region = regionRect;
    if (!m_state->panel) return;
    const QRectF current = m_state->panel->frame();
    m_state->panel->setFrame(
        RecordingCameraLayout::frame(m_state->preferences.position(), current.size(), m_state->region),
        false);
}

void RecordingCameraController::adjustSize(double delta)
{
    if (!m_state->panel) return;
    const QSizeF regionSize = m_state->region.size();
    const double current = m_state->options.resolvedSize(regionSize);
    const auto side = RecordingCameraLayout::clampedSide(current + delta, m_state->options.shape, regionSize);
    if (!side || *side == current) return;
    m_state->deps.settings.set(&RecordingSettings::cameraSize, static_cast<std::int64_t>(*side));
    RecordingCameraOptions next = m_state->options;
    next.size = *side;
    reconfigure(m_state->region, next, m_state->stage);
}

void RecordingCameraController::adjustZoom(double delta)
{
    if (!m_state->panel) return;
    const double zoom = std::clamp(m_state->options.zoom + delta, RecordingCameraOptions::minimumZoom,
                                   RecordingCameraOptions::maximumZoom);
    if (std::abs(zoom - m_state->options.zoom) <= kZoomEpsilon) return;
    RecordingCameraOptions next = m_state->options;
    next.zoom = zoom;
    if (zoom == RecordingCameraOptions::minimumZoom) next.pan = QPointF(0, 0);
    m_state->preferences.setFraming({next.zoom, next.pan}, next.deviceID);
    reconfigure(m_state->region, next, m_state->stage);
}

void RecordingCameraController::panBy(QSizeF delta)
{
    if (!m_state->panel || !m_state->renderer) return;
    const QSizeF source = m_state->renderer->sourceSize();
    if (!(source.width() > 0)) return;
    const QPointF pan =
        RecordingCameraFraming::pannedBy(QPointF(delta.width(), delta.height()), m_state->options.pan, source,
                                         aspectRatio(m_state->options.shape), m_state->options.zoom,
                                         m_state->panel->pictureSize(), m_state->options.mirrored);
    if (pan == m_state->options.pan) return;
    RecordingCameraOptions next = m_state->options;
    next.pan = pan;
    m_state->preferences.setFraming({next.zoom, next.pan}, next.deviceID);
    reconfigure(m_state->region, next, m_state->stage);
}

bool RecordingCameraController::canPan() const
{
    if (!m_state->panel || !m_state->renderer) return false;
    const QSizeF source = m_state->renderer->sourceSize();
    if (!(source.width() > 0)) return false;
    const QSizeF freedom =
        RecordingCameraFraming::freedom(source, aspectRatio(m_state->options.shape), m_state->options.zoom);
    return freedom.width() > kMinimumPanFreedom || freedom.height() > kMinimumPanFreedom;
}

bool RecordingCameraController::handleMagnify(double magnification, bool alt, QPointF pointer)
{
    if (!m_state->panel || !m_state->panel->isVisible() || magnification == 0) return false;
    const QRectF frame = m_state->panel->frame();
    const QRectF picture(
        frame.topLeft() + QPointF(RecordingCameraLayout::shadowPadding, RecordingCameraLayout::shadowPadding),
        m_state->panel->pictureSize());
    if (!picture.contains(pointer) || !m_state->panel->isFrontmostAt(pointer)) return false;
    if (alt) {
        adjustZoom(magnification * kPinchZoomFactor);
    } else {
        // Scaled from the side in force: an automatic size is stored as 0, which would not grow.
        adjustSize(magnification * m_state->options.resolvedSize(m_state->region.size()));
    }
    return true;
}

void RecordingCameraController::writeEnabled(bool on)
{
    m_state->deps.settings.set(&RecordingSettings::cameraEnabled, on);
    RecordingCameraOptions next = m_state->options;
    next.enabled = on;
    reconfigure(m_state->region, next, m_state->stage);
}

void RecordingCameraController::toggle()
{
    if (!m_state->panel && !m_state->available) {
        m_state->deps.desktop.beep();
        return;
    }
    writeEnabled(!m_state->panel);
}

void RecordingCameraController::setEnabled(bool enabled)
{
    if (!m_state->panel) {
        if (!enabled) return;
        if (!m_state->available) {
            m_state->deps.desktop.beep();
            return;
        }
    } else if (enabled) {
        return;
    }
    writeEnabled(enabled);
}

void RecordingCameraController::setPaused(bool paused)
{
    if (m_state->paused == paused) return;
    m_state->paused = paused;
    if (m_state->panel) m_state->panel->setPaused(paused);
}

void RecordingCameraController::presentMenu(std::optional<QRectF> near)
{
    m_state->menuOpen = true;

    const RecordingCameraCapabilities capabilities(
        availableCameras(),
        RecordingCameraLayout::maximumSide(m_state->options.shape, m_state->region.size()), false);
    const auto nodes = RecordingCameraMenu::nodes(m_state->options, capabilities, m_state->deps.localizer);

    QPointF location = m_state->deps.desktop.pointerLocation();
    if (near) {
        double limit = 0;
        for (const auto& [frame, visible] : m_state->deps.desktop.screens()) {
            if (frame.intersects(*near)) {
                limit = visible.top();
                break;
            }
        }
        const double height = m_state->deps.desktop.menuHeight(nodes);
        // y up: a rectangle's minimum y is QRectF::top(), its maximum bottom().
        const double below = near->top() - kMenuGap;
        location = limit <= below - height ? QPointF(near->left(), below)
                                           : QPointF(near->left(), near->bottom() + kMenuGap + height);
    }

    std::optional<RecordingCameraAction> chosen;
    if (m_state->panel) {
        const int level = m_state->panel->level();
        m_state->panel->setLevel(std::min(level, kRecordingCameraMenuLevel));
        m_state->panel->orderFront();
        chosen = m_state->deps.desktop.popUpMenu(nodes, location);
        if (m_state->panel) {
            m_state->panel->setLevel(level);
            m_state->panel->orderFront();
        }
    } else {
        chosen = m_state->deps.desktop.popUpMenu(nodes, location);
    }
    m_state->menuOpen = false;
    if (chosen) handleMenu(*chosen);
}

void RecordingCameraController::handleMenu(const RecordingCameraAction& action)
{
    using Kind = RecordingCameraAction::Kind;

    if (action.kind == Kind::corner) {
        moveToCorner(action.corner);
        return;
    }
    RecordingCameraOptions next = RecordingCameraMenu::apply(action, m_state->options);
    if (action.kind == Kind::zoom || action.kind == Kind::resetFraming) {
        m_state->preferences.setFraming({next.zoom, next.pan}, next.deviceID);
        reconfigure(m_state->region, next, m_state->stage);
        return;
    }
    if (next == m_state->options) return;
    m_state->deps.settings.update<RecordingSettings>([&next](RecordingSettings& settings) {
        settings.cameraDeviceID = next.deviceID;
        settings.cameraSize = static_cast<std::int64_t>(next.size);
        settings.cameraShape = next.shape;
        settings.cameraMirrored = next.mirrored;
        settings.cameraBackground = next.background;
    });
    m_state->preferences.setBorder(next.border);
    m_state->preferences.setShadow(next.shadow);
    m_state->preferences.setCenterStage(next.centerStage);
    if (next.deviceID != m_state->options.deviceID) {
        const auto framing = m_state->preferences.framing(next.deviceID);
        next.zoom = framing.zoom;
        next.pan = framing.pan;
    }
    reconfigure(m_state->region, next, m_state->stage);
}

} // namespace tulvo
