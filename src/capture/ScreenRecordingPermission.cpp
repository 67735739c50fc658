#include "capture/ScreenRecordingPermission.h"

#include "platform/SystemPermissionPlatform.h"

namespace tulvo {

bool ScreenRecordingPermission::isGranted() const
{
    return m_platform.hasScreenCaptureAccess();
}

bool ScreenRecordingPermission::request()
{
    m_platform.requestScreenCaptureAccess();
    return m_platform.hasScreenCaptureAccess();
}

bool ScreenRecordingPermission::ensureGranted()
{
    if (isGranted()) return true;
    request();
    return false;
}

} // namespace tulvo
