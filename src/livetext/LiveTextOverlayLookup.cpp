#include "livetext/LiveTextOverlayLookup.h"

#include "livetext/ImageAnalysisOverlayView.h"

namespace tulvo::LiveTextOverlayLookup {

ImageAnalysisOverlayView* first(QWidget* view)
{
    if (!view) return nullptr;
    if (auto* overlay = qobject_cast<ImageAnalysisOverlayView*>(view)) return overlay;
    for (QObject* child : view->children()) {
        if (auto* overlay = first(qobject_cast<QWidget*>(child))) return overlay;
    }
    return nullptr;
}

} // namespace tulvo::LiveTextOverlayLookup
