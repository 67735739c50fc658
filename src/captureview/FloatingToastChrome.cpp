#include "captureview/FloatingToastChrome.h"

#include "ui/FloatingToast.h"

namespace tulvo {

bool FloatingToastChrome::hideForCapture()
{
    return m_toast.dismiss();
}

} // namespace tulvo
