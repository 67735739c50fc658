#include "app/PasteServices.h"

#include "app/CaptureServices.h"
#include "core/Clock.h"
#include "platform/X11ApplicationControl.h"
#include "platform/X11EventPoster.h"
#include "platform/X11KeyMonitor.h"
#include "shared/BuildTarget.h"
#include "shared/expansion/ExpansionInjector.h"
#include "shared/expansion/KeystrokeTap.h"
#include "shared/expansion/TextExpansionEngine.h"
#include "shared/localization/Localization.h"
#include "shared/paste/PasteEngine.h"
#include "shared/settings/AppSettings.h"
#include "shared/system/LaunchDiagnostics.h"
#include "shared/system/QtMainQueue.h"
#include "shared/system/SyntheticKeystroke.h"
#include "storage/ClipStoreSQLite.h"

namespace tulvo {

PasteServices::PasteServices(CaptureServices& capture, Reporter report, const AppSettings& settings,
                             const QString& display)
{
    if (!capture.pasteboard()) return; // the capture services already said why
    auto started = LaunchDiagnostics::step(QStringLiteral("startPaste"),
                                           [&] { return start(capture, settings, display); });
    if (!started && report) report(L(QStringLiteral("app.pasteUnavailable"), started.error().message));
}

std::expected<void, StartupFailure> PasteServices::start(CaptureServices& capture,
                                                         const AppSettings& settings, const QString& display)
{
    m_clock = std::make_shared<SystemClock>();
    m_mainQueue = std::make_shared<QtMainQueue>();
    auto posting = X11EventPoster::open(display, m_clock, m_mainQueue);
    if (!posting) return std::unexpected(StartupFailure{posting.error()});
    auto applications = X11ApplicationControl::open(display);
    if (!applications) return std::unexpected(StartupFailure{applications.error()});
    m_posting = std::move(*posting);
    m_applications = std::move(*applications);

    const BuildTarget target = BuildTarget::current();
    m_keystroke = std::make_unique<SyntheticKeystroke>(*m_applications, *m_posting, target);
    m_pasteEngine = std::make_unique<PasteEngine>(*capture.pasteboard(), *m_applications, *m_posting,
                                                  *m_keystroke, *m_mainQueue, *m_clock, target);

    if (!target.textExpansionEnabled() || !capture.store()) return {};
    m_keyMonitor = std::make_unique<X11KeyMonitor>(m_mainQueue, display, m_clock);
    auto tap = std::make_unique<KeystrokeTap>(*m_keyMonitor, *m_applications);
    auto injector = std::make_unique<ExpansionInjector>(*capture.pasteboard(), *m_posting, *m_keystroke,
                                                        *m_mainQueue, capture.executor());
    m_textExpansion =
        std::make_unique<TextExpansionEngine>(capture.store(), settings, std::move(tap), std::move(injector),
                                              *m_applications, *m_posting, *m_mainQueue, capture.executor());
    m_textExpansion->start();
    return {};
}

PasteServices::~PasteServices()
{
    if (m_textExpansion) m_textExpansion->stop();
}

} // namespace tulvo
