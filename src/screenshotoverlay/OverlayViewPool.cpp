#include "screenshotoverlay/OverlayViewPool.h"

#include "screenshotoverlay/ScreenshotOverlayView.h"

#include <algorithm>

namespace tulvo {

OverlayViewPool::~OverlayViewPool()
{
    // One whose session is still going may be handling an event: it goes once that is over.
    for (const QPointer<ScreenshotOverlayView>& view : m_views) {
        if (view && view->isIdle())
            delete view.data();
        else if (view)
            view->deleteLater();
    }
}

ScreenshotOverlayView* OverlayViewPool::take(const QRect& frame, std::span<const QRectF> displays)
{
    std::erase_if(m_views, [displays](const QPointer<ScreenshotOverlayView>& view) {
        if (!view) return true;
        if (std::ranges::find(displays, QRectF(view->geometry())) != displays.end()) return false;
        view->deleteLater();
        return true;
    });
    const auto kept = std::ranges::find_if(m_views, [&frame](const QPointer<ScreenshotOverlayView>& view) {
        return view->isIdle() && view->geometry() == frame;
    });
    if (kept == m_views.end()) return nullptr;
    ScreenshotOverlayView* view = *kept;
    m_views.erase(kept);
    return view;
}

void OverlayViewPool::park(ScreenshotOverlayView* view)
{
    if (!view) return;
    view->retire();
    if (wouldKeep(*view))
        m_views.emplace_back(view);
    else
        view->deleteLater();
}

bool OverlayViewPool::wouldKeep(const ScreenshotOverlayView& view) const
{
    const bool frameKept = std::ranges::any_of(m_views, [&view](const QPointer<ScreenshotOverlayView>& kept) {
        return kept && kept != &view && kept->geometry() == view.geometry();
    });
    const QSizeF pixels = QSizeF(view.size()) * view.devicePixelRatioF();
    const bool tooBig = qint64(pixels.width()) * qint64(pixels.height()) > m_keptPixels;
    return !frameKept && !tooBig;
}

} // namespace tulvo
