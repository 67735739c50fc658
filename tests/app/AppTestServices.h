#pragma once

// The application's services over the real desktop of one X display, as the tests that drive a
// real display build the capture and paste services on.

#include "app/AppServices.h"
#include "app/X11PlatformServices.h"

#include <QString>

#include <memory>

namespace tulvo::testing {

inline AppServices x11AppServices(const QString& display)
{
    return AppServices::make(std::make_shared<X11PlatformServices>(display));
}

} // namespace tulvo::testing
