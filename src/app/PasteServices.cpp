#include "app/PasteServices.h"

#include "app/CaptureServices.h"
#include "core/Clock.h"
#include "platform/X11ApplicationControl.h"
#include "platform/X11Connection.h"
#include "platform/X11EventPoster.h"
#include "platform/X11KeyMonitor.h"
#include "shared/BuildTarget.h"
#include "shared/expansion/ExpansionInjector.h"
#include "shared/expansion/KeystrokeTap.h"
#include "shared/expansion/TextExpansionEngine.h"
#include "shared/localization/Localizer.h"
#include "shared/paste/PasteEngine.h"
#include "shared/settings/AppSettings.h"
#include "shared/system/LaunchDiagnostics.h"
#include "shared/system/QtMainQueue.h"
#include "shared/system/SyntheticKeystroke.h"
#include "storage/ClipStoreSQLite.h"

namespace tulvo {

PasteServices::PasteServices(CaptureServices& capture, const Localizer& texts, Reporter report,
                             const AppSettings& settings, std::shared_ptr<X11Connection> display)
{
    if (!capture.pasteboard() || !display) return; // the capture services already said why
    auto started = LaunchDiagnostics::step(QStringLiteral("startPaste"),
                                           [&] { return start(capture, texts, settings, display); });
    if (!started && report)
        report(texts.text(QStringLiteral("app.pasteUnavailable"), started.error().message));
}

std::expected<void, StartupFailure> PasteServices::start(CaptureServices& capture, const Localizer& texts,
                                                         const AppSettings& settings,
                                                         const std::shared_ptr<X11Connection>& display)
{
    m_clock = std::make_shared<SystemClock>();
    m_mainQueue = std::make_shared<QtMainQueue>();
    auto applications = X11ApplicationControl::open(display);
    if (!applications) return std::unexpected(StartupFailure{applications.error().message(texts)});
    m_posting = X11EventPoster::open(display, m_clock, m_mainQueue);
    m_applications = std::move(*applications);

    const BuildTarget target = BuildTarget::current();
    m_keystroke = std::make_unique<SyntheticKeystroke>(*m_applications, *m_posting, target);
    m_pasteEngine = std::make_unique<PasteEngine>(*capture.pasteboard(), *m_applications, *m_posting,
                                                  *m_keystroke, *m_mainQueue, *m_clock, target);

    if (!target.textExpansionEnabled() || !capture.store()) return {};
    // The watcher reads its events on a connection of its own, to the same display.
    m_keyMonitor = std::make_unique<X11KeyMonitor>(m_mainQueue, display->display(), m_clock);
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
