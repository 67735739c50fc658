#include "app/PasteServices.h"

#include "app/AppServices.h"
#include "app/PlatformServices.h"
#include "core/Clock.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "expansion/ExpansionInjector.h"
#include "expansion/KeystrokeTap.h"
#include "expansion/TextExpansionEngine.h"
#include "history/CaptureServices.h"
#include "localization/Localization.h"
#include "localization/Localizer.h"
#include "paste/PasteEngine.h"
#include "paste/SyntheticKeystroke.h"
#include "product/BuildTarget.h"
#include "settings/AppSettings.h"
#include "storage/ClipStoreSQLite.h"
#include "system/SecurityScopedFileAccess.h"

namespace tulvo {

PasteServices::PasteServices(const AppServices& services, Reporter report)
    : m_report(std::move(report)), m_texts(services.localization), m_executor(services.executor),
      m_platform(services.platform), m_clock(services.clock), m_mainQueue(services.mainQueue),
      m_ownWrites(services.ownPasteboardWrites), m_fileAccess(services.fileAccess)
{
    auto applications = m_platform->openApplicationControl();
    if (applications)
        m_applications = std::move(*applications);
    else
        m_applicationsFailure = applications.error();
}

PasteServices::PasteServices(CaptureServices& capture, const AppServices& services, Reporter report,
                             const AppSettings& settings)
    : PasteServices(services, std::move(report))
{
    if (!capture.pasteboard()) return; // the capture services already said why
    LaunchDiagnostics::step(QStringLiteral("startPaste"), [&] {
        auto started = startPasteEngine(capture);
        startTextExpansion(capture, settings);
        return started;
    });
}

std::expected<void, StartupFailure> PasteServices::startPasteEngine(CaptureServices& capture)
{
    if (m_pasteEngine) return {};
    // Without a clipboard nothing is tried: the user has heard why already.
    if (!capture.pasteboard()) {
        m_engineFailure = m_texts->text(QStringLiteral("app.pasteUnavailable"),
                                        capture.recordingFailure().value_or(QString()));
        return {};
    }
    auto failed = [&](const QString& reason) -> std::expected<void, StartupFailure> {
        m_engineFailure = m_texts->text(QStringLiteral("app.pasteUnavailable"), reason);
        if (m_report) m_report(*m_engineFailure);
        return std::unexpected(StartupFailure{reason});
    };
    auto posting = m_platform->openEventPoster(m_clock, m_mainQueue);
    if (!posting) return failed(posting.error());
    if (!m_applications) return failed(m_applicationsFailure.value_or(QString()));
    m_posting = std::move(*posting);

    const BuildTarget target = BuildTarget::current();
    m_keystroke = std::make_unique<SyntheticKeystroke>(*m_applications, *m_posting, target);
    m_pasteEngine =
        std::make_unique<PasteEngine>(*capture.pasteboard(), *m_ownWrites, *m_fileAccess, *m_applications,
                                      *m_posting, *m_keystroke, *m_mainQueue, *m_clock, target);
    return {};
}

void PasteServices::startTextExpansion(CaptureServices& capture, const AppSettings& settings)
{
    if (m_textExpansion || !m_pasteEngine || !capture.store() ||
        !BuildTarget::current().textExpansionEnabled())
        return;
    m_keyMonitor = m_platform->makeKeyMonitor(m_mainQueue, m_clock);
    auto tap = std::make_unique<KeystrokeTap>(*m_keyMonitor, *m_applications);
    auto injector = std::make_unique<ExpansionInjector>(*capture.pasteboard(), *m_ownWrites, *m_fileAccess,
                                                        *m_posting, *m_keystroke, *m_mainQueue, *m_executor);
    m_textExpansion =
        std::make_unique<TextExpansionEngine>(capture.store(), settings, std::move(tap), std::move(injector),
                                              *m_applications, *m_posting, *m_mainQueue, *m_executor);
    m_textExpansion->start();
}

PasteServices::~PasteServices()
{
    if (m_textExpansion) m_textExpansion->stop();
}

} // namespace tulvo
