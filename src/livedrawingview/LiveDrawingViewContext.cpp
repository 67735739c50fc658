#include "livedrawingview/LiveDrawingViewContext.h"

#include "ui/DesktopCompositing.h"

namespace tulvo::livedrawingview {

bool LiveDrawingViewContext::composites() const
{
    return compositing == nullptr || compositing->desktopComposites();
}

} // namespace tulvo::livedrawingview
