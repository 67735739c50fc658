#pragma once

// Makes the windows of presentation mode with Qt on the desktop: the surfaces, frame indicators,
// toolbar and magnifier that presentation mode drives through its window interfaces.
//
// Main thread only.

#include "presentation/PresentationPlatform.h"
#include "presentationview/PresentationViewContext.h"

#include <functional>
#include <optional>

namespace tulvo::presentationview {

class PresentationWindows final : public PresentationWindowFactory {
public:
    // `desktop` gives the displays and the pointer (it outlives the factory); `storedRelativeOrigin`
    // the toolbar's stored floating position; `effectsOffered` how many pointer effects this build
    // offers.
    PresentationWindows(PresentationViewContext context, const PresentationDesktop& desktop,
                        std::function<std::optional<QPointF>()> storedRelativeOrigin, int effectsOffered);

    std::unique_ptr<PresentationSurface> makeSurface(const PresentationScreen& screen,
                                                     LiveDrawingKeyTaking& keys) override;
    std::unique_ptr<PresentationFrameIndicator> makeFrameIndicator(const PresentationScreen& screen) override;
    std::unique_ptr<PresentationToolbarWindow> makeToolbar(PresentationToolbarCallbacks callbacks) override;
    std::unique_ptr<PresentationMagnifierWindow> makeMagnifier(double zoom) override;

private:
    PresentationViewContext m_context;
    const PresentationDesktop& m_desktop;
    std::function<std::optional<QPointF>()> m_storedRelativeOrigin;
    int m_effectsOffered;
};

} // namespace tulvo::presentationview
