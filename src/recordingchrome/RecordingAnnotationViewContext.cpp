#include "recordingchrome/RecordingAnnotationViewContext.h"

#include "ui/DesktopCompositing.h"

namespace tulvo::recordingchrome {

bool RecordingAnnotationViewContext::composites() const
{
    return compositing == nullptr || compositing->desktopComposites();
}

} // namespace tulvo::recordingchrome
