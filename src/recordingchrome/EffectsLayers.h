#pragma once

// The effects and the spotlight as the effects coordinator drives them, over the views that draw them:
// the recording's effects window and presentation's surfaces put the same two views under the same
// two layers. Main thread only.

#include "liveoverlayview/LiveSpotlightView.h"
#include "presentation/PresentationPlatform.h"
#include "recordingchrome/RecordingEffectsView.h"

#include <functional>

namespace tulvo {

class RecordingEffectsLayer final : public PresentationEffectsLayer {
public:
    explicit RecordingEffectsLayer(RecordingEffectsView& view) : m_view(view) {}
    void reset() override { m_view.reset(); }
    void setHighlight(const QColor& color) override { m_view.setHighlight(color); }
    void hideSpotlight() override { m_view.hideSpotlight(); }
    void updateSpotlight(QPointF point, bool visible) override { m_view.updateSpotlight(point, visible); }
    void ripple(QPointF point) override { m_view.ripple(point); }
    void showKeyCombo(const QString& text, bool isPlainChar) override
    {
        m_view.showKeyCombo(text, isPlainChar);
    }
    void hideKeyPill() override { m_view.hideKeyPill(); }

private:
    RecordingEffectsView& m_view;
};

// `washChanged` runs when the dimming wash around the spotlight appears or goes (the window's shape
// follows it).
class LiveSpotlightLayer final : public PresentationSpotlightLayer {
public:
    LiveSpotlightLayer(liveoverlayview::LiveSpotlightView& view, std::function<void()> washChanged)
        : m_view(view), m_washChanged(std::move(washChanged))
    {
    }
    double radius() const override { return m_view.radius; }
    void setRadius(double radius) override { m_view.radius = radius; }
    bool isOn() const override { return m_view.isOn; }
    void setOn(bool on) override { m_view.isOn = on; }
    void update(QPointF point, bool visible) override
    {
        const bool wasVisible = m_view.isWashVisible();
        m_view.update(point, visible);
        if (wasVisible != m_view.isWashVisible()) m_washChanged();
    }
    void setNeedsLayout() override { m_view.update(); }

private:
    liveoverlayview::LiveSpotlightView& m_view;
    std::function<void()> m_washChanged;
};

} // namespace tulvo
