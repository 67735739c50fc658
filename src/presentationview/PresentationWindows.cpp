#include "presentationview/PresentationWindows.h"

#include "presentationview/PresentationFrameIndicatorWindow.h"
#include "presentationview/PresentationMagnifier.h"
#include "presentationview/PresentationSurfaceWindow.h"
#include "presentationview/PresentationToolbar.h"

namespace tulvo::presentationview {

PresentationWindows::PresentationWindows(PresentationViewContext context, const PresentationDesktop& desktop,
                                         std::function<std::optional<QPointF>()> storedRelativeOrigin,
                                         int effectsOffered)
    : m_context(std::move(context)), m_desktop(desktop),
      m_storedRelativeOrigin(std::move(storedRelativeOrigin)), m_effectsOffered(effectsOffered)
{
}

std::unique_ptr<PresentationSurface> PresentationWindows::makeSurface(const PresentationScreen& screen,
                                                                      LiveDrawingKeyTaking& keys)
{
    return std::make_unique<PresentationSurfaceWindow>(m_context, screen, &keys);
}

std::unique_ptr<PresentationFrameIndicator>
PresentationWindows::makeFrameIndicator(const PresentationScreen& screen)
{
    return std::make_unique<PresentationFrameIndicatorWindow>(m_context, screen.frame);
}

std::unique_ptr<PresentationToolbarWindow>
PresentationWindows::makeToolbar(PresentationToolbarCallbacks callbacks)
{
    const PresentationDesktop* desktop = &m_desktop;
    return std::make_unique<PresentationToolbar>(
        m_context, std::move(callbacks),
        PresentationToolbar::Environment{[desktop] { return desktop->screens(); },
                                         [desktop] { return desktop->pointerLocation(); },
                                         m_storedRelativeOrigin, m_effectsOffered});
}

std::unique_ptr<PresentationMagnifierWindow> PresentationWindows::makeMagnifier(double zoom)
{
    const PresentationDesktop* desktop = &m_desktop;
    auto magnifier = std::make_unique<PresentationMagnifier>(
        m_context, PresentationMagnifier::Environment{
                       [desktop] { return QPointF(desktop->pointerLocation()); },
                       [desktop] {
                           std::vector<LensScreen> screens;
                           for (const PresentationScreen& screen : desktop->screens())
                               screens.push_back({screen.displayID, QRectF(screen.frame),
                                                  QRectF(screen.visibleFrame), screen.scale});
                           return screens;
                       }});
    magnifier->setZoom(zoom);
    return magnifier;
}

} // namespace tulvo::presentationview
