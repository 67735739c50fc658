#pragma once

// The application's services over the real desktop of one X display, as the tests that drive a
// real display build the capture and paste services on.

#include "app/AppServices.h"
#include "app/X11PlatformServices.h"
#include "core/ModuleLoader.h"
#include "expansion/PasteServices.h"
#include "expansion/TextExpansionSettings.h"
#include "fakes/ShippedLocalization.h"
#include "history/CaptureServices.h"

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

// The paste engine and text expansion (as the default settings say) over `services` and the history
// and clipboard of `capture`, started at once.
inline std::unique_ptr<PasteServices> startedPasteServices(const AppServices& services,
                                                           const CaptureServices& capture,
                                                           PasteServices::Reporter report)
{
    PasteServices::Deps deps{services.localization, services.platform, services.clock,
                             services.mainQueue,    services.executor, services.ownPasteboardWrites,
                             services.fileAccess};
    return std::make_unique<PasteServices>(
        std::move(deps), std::move(report),
        PasteServices::Clipboard{capture.store(), capture.pasteboard(), capture.recordingFailure()},
        TextExpansionSettings{});
}

} // namespace tulvo::testing
