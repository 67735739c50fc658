#pragma once

// The one application object of this test program, on a private X server of its own (Xvfb, 24-bit,
// no window manager and no compositing manager), so the windows under test are real X windows
// whose stacking, shapes and input can be checked. The server lives as long as the process.

#include "livedrawingview/LiveDrawingViewApplication.h"

namespace tulvo::presentationview_testing {

using livedrawingview_testing::kScreenHeight;
using livedrawingview_testing::kScreenWidth;

// Null with the reason when the server cannot be started.
inline QApplication* application(QString* failure = nullptr)
{
    static char name[] = "tulvo_presentationview_tests";
    return livedrawingview_testing::xvfbApplication(name, failure);
}

} // namespace tulvo::presentationview_testing
