#include "presentationview/PresentationViewContext.h"

#include "ui/DesktopCompositing.h"

namespace tulvo::presentationview {

bool PresentationViewContext::composites() const
{
    return compositing ? compositing->desktopComposites() : true;
}

} // namespace tulvo::presentationview
