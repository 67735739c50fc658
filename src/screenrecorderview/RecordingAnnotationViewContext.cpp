#include "screenrecorderview/RecordingAnnotationViewContext.h"

#include "ui/DesktopCompositing.h"

namespace tulvo::screenrecorderview {

bool RecordingAnnotationViewContext::composites() const
{
    return compositing == nullptr || compositing->desktopComposites();
}

} // namespace tulvo::screenrecorderview
