#pragma once

// The application's services over the real desktop of one X display, as the tests that drive a
// real display build the capture and paste services on.

#include "app/AppServices.h"
#include "app/X11PlatformServices.h"
#include "core/ModuleLoader.h"
#include "fakes/ShippedLocalization.h"

#include <QString>

#include <memory>

namespace tulvo::testing {

inline AppServices x11AppServices(const QString& display)
{
    std::shared_ptr<LocalizationManager> texts = shippedLocalization();
    auto platform = std::make_shared<X11PlatformServices>(
        texts, display, nullptr, std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR)));
    return AppServices::make(std::move(texts), std::move(platform));
}

} // namespace tulvo::testing
