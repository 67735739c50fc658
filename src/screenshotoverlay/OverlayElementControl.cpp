#include "screenshotoverlay/OverlayElementControl.h"

#include "screenshotoverlay/OverlayEdgeSnapping.h"

#include <Qt>

#include <utility>

namespace tulvo {

namespace overlay_element_control_detail {

// Element mode over the desktop's elements. The control keeps whether Ctrl was released since the
// overlay opened and only lets element mode start once it was: element mode itself starts armed.
class DesktopElementMode final : public OverlayElementControl::ElementMode {
public:
    DesktopElementMode(OverlayElementSource& source, const OverlayServices& services,
                       OverlayElementMode::Host host)
        : m_mode(source, services, false, std::move(host))
    {
    }

    bool isActive() const override { return m_mode.isActive(); }
    bool enter(QPointF local) override { return m_mode.enter(local); }
    void exit() override { m_mode.exit(); }
    void pointerMoved(QPointF local) override { m_mode.pointerMoved(local, true); }
    void clear() override { m_mode.clearChain(); }
    std::optional<QRectF> pickedFrame() const override { return m_mode.pickedRect(); }
    bool hasChain() const override { return !m_mode.chain().empty(); }
    bool needsPermission() const override { return m_mode.needsPermission(); }
    void stepLevel(int delta) override { m_mode.stepLevel(delta); }
    void copyPickedText() override { m_mode.keyPressed(Qt::Key_C); }

private:
    OverlayElementMode m_mode;
};

// Edge snapping over the desktop's elements. The overlay decides when a drag point snaps at all
// (the setting, Shift or Alt, element mode, a nudge); this finds the edges and moves the point.
class DesktopEdgeSnap final : public OverlayElementControl::EdgeSnap {
public:
    DesktopEdgeSnap(OverlayElementSource& source, const SettingsService* settings,
                    std::function<const std::vector<PickableWindow>&()> windows)
        : m_snapping(source, settings), m_windows(std::move(windows))
    {
    }

    void reset() override { m_snapping.dragStarted(); }
    QPointF snapped(QPointF local) override { return m_snapping.dragPoint(local, false, false, m_windows()); }

private:
    OverlayEdgeSnapping m_snapping;
    std::function<const std::vector<PickableWindow>&()> m_windows;
};

} // namespace overlay_element_control_detail

OverlayElementControl::OverlayElementControl(bool controlHeldAtStart)
    : m_controlHeld(controlHeldAtStart), m_armed(!controlHeldAtStart)
{
}

OverlayElementControl::~OverlayElementControl() = default;

void OverlayElementControl::useDesktopElements(const OverlayServices& services, const QRectF& frame,
                                               OverlayElementMode::Host host,
                                               std::function<const std::vector<PickableWindow>&()> windows)
{
    using namespace overlay_element_control_detail;
    if (!services.elements) return;
    m_source = std::make_unique<OverlayElementSource>(services.elements, frame);
    m_ownMode = std::make_unique<DesktopElementMode>(*m_source, services, std::move(host));
    m_ownSnap = std::make_unique<DesktopEdgeSnap>(*m_source, services.settings, std::move(windows));
    m_mode = m_ownMode.get();
    m_snap = m_ownSnap.get();
}

void OverlayElementControl::controlSeen(bool held)
{
    m_controlHeld = held;
    if (!held) m_armed = true;
}

bool OverlayElementControl::mayEnter() const
{
    return m_mode && m_armed && !m_mode->isActive();
}

std::optional<QRectF> OverlayElementControl::picked() const
{
    if (!isActive()) return std::nullopt;
    return m_mode->pickedFrame();
}

} // namespace tulvo
