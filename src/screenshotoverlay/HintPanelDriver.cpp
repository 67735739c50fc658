#include "screenshotoverlay/HintPanelDriver.h"

#include "core/MainQueue.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <array>

namespace tulvo {

namespace HintPanelRules {

std::optional<HintPanelState> desiredState(const HintPanelFacts& facts, bool hidden)
{
    if (hidden) return std::nullopt;
    switch (facts.phase) {
    case HintPanelFacts::Phase::finished: return std::nullopt;
    case HintPanelFacts::Phase::drawing:
        // Only the display that has the keyboard speaks about keys.
        if (!facts.isKeyWindow) return std::nullopt;
        if (facts.elementModeActive) return HintPanelState::elementPick();
        if (facts.liveSelection) return HintPanelState::dragging();
        if (!facts.pendingCaptureRect) return HintPanelState::idle(facts.mode);
        // A region waits for the frozen picture: nothing left to say.
        return std::nullopt;
    case HintPanelFacts::Phase::annotating: break;
    }
    if (!facts.editor) return std::nullopt;
    const HintEditorFacts& editor = *facts.editor;
    if (editor.isEditingText) return HintPanelState::textEditing();
    if (editor.ocrMode) return HintPanelState::ocr();
    if (!editor.hasSelection) {
        if (editor.tool != annotation::AnnotationTool::select) return HintPanelState::tool(editor.tool);
        return HintPanelState::pointer(facts.mode == ScreenshotOverlay::Mode::annotate &&
                                       editor.canRemoveWindows);
    }
    if (editor.hasCoSelection) return HintPanelState::selected(SelectedHint::generic());
    return HintPanelState::selected(SelectedHint::forKind(editor.selectedKind));
}

std::vector<QRectF> obstacles(const HintPanelFacts& facts)
{
    std::vector<QRectF> result;
    // Around a region, and further below it, where its size label and the toolbar go.
    const auto addRegion = [&result](const std::optional<QRectF>& rect) {
        if (!rect) return;
        result.push_back(
            rect->adjusted(-kRegionMargin, -kRegionMargin, kRegionMargin, kRegionMargin + kRegionExtraBelow));
    };
    switch (facts.phase) {
    case HintPanelFacts::Phase::annotating:
        addRegion(facts.pendingRegion ? facts.pendingRegion : facts.committedSelection);
        break;
    case HintPanelFacts::Phase::drawing:
        addRegion(facts.liveSelection);
        addRegion(facts.keyboardCandidate);
        addRegion(facts.pendingCaptureRect);
        break;
    case HintPanelFacts::Phase::finished: break;
    }
    if (facts.toolbarFrame)
        result.push_back(
            facts.toolbarFrame->adjusted(-kToolbarMargin, -kToolbarMargin, kToolbarMargin, kToolbarMargin));
    if (facts.loupePoint) {
        const double half = kLoupeClearance / 2;
        result.emplace_back(facts.loupePoint->x() - half, facts.loupePoint->y() - half, kLoupeClearance,
                            kLoupeClearance);
    }
    return result;
}

QPointF origin(HintCorner corner, QSizeF panel, QSizeF overlay)
{
    const bool left = corner == HintCorner::bottomLeft || corner == HintCorner::topLeft;
    const bool top = corner == HintCorner::topLeft || corner == HintCorner::topRight;
    return {left ? kEdgeInset : overlay.width() - kEdgeInset - panel.width(),
            top ? kEdgeInset : overlay.height() - kEdgeInset - panel.height()};
}

std::optional<HintCorner> chooseCorner(QSizeF panel, QSizeF overlay, const std::vector<QRectF>& obstacles,
                                       std::optional<HintCorner> current)
{
    if (!(overlay.width() > panel.width() + 2 * kEdgeInset &&
          overlay.height() > panel.height() + 2 * kEdgeInset))
        return std::nullopt;
    const auto isFree = [&](HintCorner corner) {
        const QRectF frame(origin(corner, panel, overlay), panel);
        return std::ranges::none_of(obstacles,
                                    [&frame](const QRectF& obstacle) { return frame.intersects(obstacle); });
    };
    // The panel moves only when something comes to lie under it.
    if (current && isFree(*current)) return current;
    for (HintCorner corner : std::array{HintCorner::bottomLeft, HintCorner::bottomRight, HintCorner::topLeft,
                                        HintCorner::topRight}) {
        if (isFree(corner)) return corner;
    }
    return std::nullopt;
}

} // namespace HintPanelRules

HintPanelDriver::HintPanelDriver(std::shared_ptr<MainQueue> mainQueue, const SettingsService* settings,
                                 std::unique_ptr<HintPanelSurface> surface,
                                 std::function<HintPanelFacts()> facts)
    : m_mainQueue(std::move(mainQueue)), m_settings(settings), m_surface(std::move(surface)),
      m_facts(std::move(facts))
{
}

HintPanelDriver::~HintPanelDriver() = default;

void HintPanelDriver::scheduleRefresh()
{
    if (m_refreshScheduled) return;
    m_refreshScheduled = true;
    m_mainQueue->async(m_lifetime, [this] {
        m_refreshScheduled = false;
        refresh();
    });
}

void HintPanelDriver::refresh()
{
    using namespace HintPanelRules;
    const HintPanelFacts facts = m_facts();
    const bool hidden = m_settings && m_settings->current<ScreenshotOverlaySettings>().hintPanelHidden;
    const std::optional<HintPanelState> desired = desiredState(facts, hidden);
    if (!desired) {
        hide();
        return;
    }
    m_surface->raise();
    // The same hints again leave the panel's content alone.
    if (desired != m_state) {
        m_state = desired;
        m_surface->apply(*desired);
    }
    const QSizeF panel = m_surface->size();
    const std::optional<HintCorner> previous = m_corner;
    const std::optional<HintCorner> corner =
        chooseCorner(panel, facts.overlaySize, obstacles(facts), previous);
    if (!corner) {
        hide();
        return;
    }
    const double alpha = m_surface->targetAlpha();
    const bool animated = previous && *previous != *corner && alpha > 0;
    m_corner = corner;
    const QPointF target = origin(*corner, panel, facts.overlaySize);
    if (alpha == 0) {
        m_surface->moveTo(target);
        m_surface->fadeTo(1, kFadeInSeconds);
    } else if (!animated) {
        m_surface->moveTo(target);
    } else {
        m_surface->fadeTo(0, kMoveFadeSeconds, m_lifetime.bind([this, moved = *corner, target] {
            // A later refresh or a hide since then has the last word.
            if (m_corner != moved) return;
            m_surface->moveTo(target);
            m_surface->fadeTo(1, kMoveFadeSeconds);
        }));
    }
}

void HintPanelDriver::hide()
{
    m_corner.reset();
    // The panel and its hints stay, so the next refresh fades it in again in place.
    if (m_surface->targetAlpha() > 0) m_surface->fadeTo(0, HintPanelRules::kFadeOutSeconds);
}

} // namespace tulvo
