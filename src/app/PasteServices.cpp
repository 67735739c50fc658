#include "app/PasteServices.h"

#include "app/AppServices.h"
#include "app/CaptureServices.h"
#include "app/PlatformServices.h"
#include "core/Clock.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "expansion/ExpansionInjector.h"
#include "expansion/KeystrokeTap.h"
#include "expansion/TextExpansionEngine.h"
#include "localization/Localizer.h"
#include "paste/PasteEngine.h"
#include "paste/SyntheticKeystroke.h"
#include "product/BuildTarget.h"
#include "settings/AppSettings.h"
#include "storage/ClipStoreSQLite.h"
#include "system/SecurityScopedFileAccess.h"

namespace tulvo {

PasteServices::PasteServices(CaptureServices& capture, const AppServices& services, Reporter report,
                             const AppSettings& settings)
    : m_platform(services.platform), m_clock(services.clock), m_mainQueue(services.mainQueue),
      m_ownWrites(services.ownPasteboardWrites), m_fileAccess(services.fileAccess)
{
    if (!capture.pasteboard()) return; // the capture services already said why
    auto started = LaunchDiagnostics::step(QStringLiteral("startPaste"),
                                           [&] { return start(capture, services, settings); });
    if (!started && report)
        report(services.localization->text(QStringLiteral("app.pasteUnavailable"), started.error().message));
}

std::expected<void, StartupFailure>
PasteServices::start(CaptureServices& capture, const AppServices& services, const AppSettings& settings)
{
    auto posting = services.platform->openEventPoster(m_clock, m_mainQueue);
    if (!posting) return std::unexpected(StartupFailure{posting.error()});
    auto applications = services.platform->openApplicationControl();
    if (!applications) return std::unexpected(StartupFailure{applications.error()});
    m_posting = std::move(*posting);
    m_applications = std::move(*applications);

    const BuildTarget target = BuildTarget::current();
    m_keystroke = std::make_unique<SyntheticKeystroke>(*m_applications, *m_posting, target);
    m_pasteEngine =
        std::make_unique<PasteEngine>(*capture.pasteboard(), *m_ownWrites, *m_fileAccess, *m_applications,
                                      *m_posting, *m_keystroke, *m_mainQueue, *m_clock, target);

    if (!target.textExpansionEnabled() || !capture.store()) return {};
    m_keyMonitor = services.platform->makeKeyMonitor(m_mainQueue, m_clock);
    auto tap = std::make_unique<KeystrokeTap>(*m_keyMonitor, *m_applications);
    auto injector =
        std::make_unique<ExpansionInjector>(*capture.pasteboard(), *m_ownWrites, *m_fileAccess, *m_posting,
                                            *m_keystroke, *m_mainQueue, *services.executor);
    m_textExpansion =
        std::make_unique<TextExpansionEngine>(capture.store(), settings, std::move(tap), std::move(injector),
                                              *m_applications, *m_posting, *m_mainQueue, *services.executor);
    m_textExpansion->start();
    return {};
}

PasteServices::~PasteServices()
{
    if (m_textExpansion) m_textExpansion->stop();
}

} // namespace tulvo
