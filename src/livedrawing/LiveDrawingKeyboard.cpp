#include "livedrawing/LiveDrawingKeyboard.h"

#include "livedrawing/LiveDrawingSurface.h"
#include "liveoverlay/LiveAnnotationCanvas.h"
#include "liveoverlay/LiveDrawKey.h"
#include "platform/SyntheticEvents.h"

#include <algorithm>

namespace tulvo {

bool LiveDrawingKeyboard::drawKeyCountsAsHeld(std::optional<std::uint64_t> drawModifier, std::uint64_t flags,
                                              bool drawingWithIt)
{
    return drawModifier && LiveDrawKey::countsAsHeld(deviceIndependent(flags), *drawModifier, drawingWithIt);
}

LiveDrawingKeyboard::LiveDrawingKeyboard(GlobalKeyboardMonitor& keyboard, Host& host)
    : m_keyboard(keyboard), m_host(host)
{
}

LiveDrawingKeyboard::~LiveDrawingKeyboard()
{
    stop();
}

void LiveDrawingKeyboard::start()
{
    if (isStarted()) return;
    m_flagsToken = m_keyboard.install(GlobalKeyboardMonitor::flagsChanged,
                                      m_lifetime.bind([this](const GlobalKeyboardMonitor::Event& event) {
                                          flagsChanged(event.flags, event.timestamp);
                                      }));
    m_keyToken = m_keyboard.install(GlobalKeyboardMonitor::keyDown,
                                    m_lifetime.bind([this](const GlobalKeyboardMonitor::Event& event) {
                                        keyDown(event.keyCode, event.flags);
                                    }));
}

void LiveDrawingKeyboard::stop()
{
    if (m_flagsToken) m_keyboard.remove(*m_flagsToken);
    if (m_keyToken) m_keyboard.remove(*m_keyToken);
    m_flagsToken.reset();
    m_keyToken.reset();
}

void LiveDrawingKeyboard::flagsChanged(std::uint64_t flags, double timestamp)
{
    // The same change seen twice counts once.
    if (timestamp == m_lastFlagsTimestamp) return;
    m_lastFlagsTimestamp = timestamp;
    const std::uint64_t held = deviceIndependent(flags);
    for (LiveDrawingSurface* surface : m_host.drawingSurfaces()) {
        LiveAnnotationCanvas& canvas = surface->canvas();
        if (canvas.state().dragMode == LiveAnnotationCanvas::DragMode::draft())
            canvas.updateDraftModifiers((held & KeyFlags::shift) != 0, (held & KeyFlags::option) != 0);
    }
    m_host.drawModifiersChanged(flags, timestamp);
}

void LiveDrawingKeyboard::keyDown(std::uint16_t keyCode, std::uint64_t flags)
{
    const std::vector<LiveDrawingSurface*> surfaces = m_host.drawingSurfaces();
    if (std::ranges::any_of(surfaces,
                            [](const LiveDrawingSurface* surface) { return surface->isKeyWindow(); }))
        return;
    m_host.desktopKeyDown(keyCode, flags);
}

} // namespace tulvo
