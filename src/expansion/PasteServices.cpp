#include "expansion/PasteServices.h"

#include "core/ClipStore.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "expansion/ExpansionInjector.h"
#include "expansion/KeystrokeTap.h"
#include "expansion/PastePlatform.h"
#include "expansion/TextExpansionEngine.h"
#include "localization/Localizer.h"
#include "paste/PasteEngine.h"
#include "paste/SyntheticKeystroke.h"
#include "platform/GeneralPasteboard.h"
#include "platform/SyntheticEvents.h"
#include "product/BuildTarget.h"
#include "system/SecurityScopedFileAccess.h"

namespace tulvo {

PasteServices::PasteServices(Deps deps, Reporter report)
    : m_deps(std::move(deps)), m_report(std::move(report))
{
    auto applications = m_deps.platform->openApplicationControl();
    if (applications)
        m_applications = std::move(*applications);
    else
        m_applicationsFailure = applications.error();
}

PasteServices::PasteServices(Deps deps, Reporter report, const Clipboard& clipboard,
                             const TextExpansionSettings& expansion)
    : PasteServices(std::move(deps), std::move(report))
{
    if (!clipboard.pasteboard) return; // whoever opened the clipboard already said why
    LaunchDiagnostics::step(QStringLiteral("startPaste"), [&] {
        auto started = startPasteEngine(clipboard);
        startTextExpansion(clipboard, expansion);
        return started;
    });
}

std::expected<void, StartupFailure> PasteServices::startPasteEngine(const Clipboard& clipboard)
{
    if (m_pasteEngine) return {};
    const Localizer& texts = *m_deps.texts;
    // Without a clipboard nothing is tried: the user has heard why already.
    if (!clipboard.pasteboard) {
        m_engineFailure =
            texts.text(QStringLiteral("app.pasteUnavailable"), clipboard.failure.value_or(QString()));
        return {};
    }
    auto failed = [&](const QString& reason) -> std::expected<void, StartupFailure> {
        m_engineFailure = texts.text(QStringLiteral("app.pasteUnavailable"), reason);
        if (m_report) m_report(*m_engineFailure);
        return std::unexpected(StartupFailure{reason});
    };
    auto posting = m_deps.platform->openEventPoster(m_deps.clock, m_deps.mainQueue);
    if (!posting) return failed(posting.error());
    if (!m_applications) return failed(m_applicationsFailure.value_or(QString()));
    m_posting = std::move(*posting);
    m_pasteboard = clipboard.pasteboard;

    const BuildTarget target = BuildTarget::current();
    m_keystroke = std::make_unique<SyntheticKeystroke>(*m_applications, *m_posting, target);
    m_pasteEngine =
        std::make_unique<PasteEngine>(*m_pasteboard, *m_deps.ownWrites, *m_deps.fileAccess, *m_applications,
                                      *m_posting, *m_keystroke, *m_deps.mainQueue, *m_deps.clock, target);
    return {};
}

void PasteServices::startTextExpansion(const Clipboard& clipboard, const TextExpansionSettings& expansion)
{
    if (m_textExpansion || !m_pasteEngine || !clipboard.history ||
        !BuildTarget::current().textExpansionEnabled())
        return;
    m_keyMonitor = m_deps.platform->makeKeyMonitor(m_deps.mainQueue, m_deps.clock);
    auto tap = std::make_unique<KeystrokeTap>(*m_keyMonitor, *m_applications);
    auto injector =
        std::make_unique<ExpansionInjector>(*m_pasteboard, *m_deps.ownWrites, *m_deps.fileAccess, *m_posting,
                                            *m_keystroke, *m_deps.mainQueue, *m_deps.executor);
    m_textExpansion = std::make_unique<TextExpansionEngine>(
        clipboard.history, expansion, std::move(tap), std::move(injector), *m_applications,
        *m_posting, *m_deps.mainQueue, *m_deps.executor);
    m_textExpansion->start();
}

PasteServices::~PasteServices()
{
    if (m_textExpansion) m_textExpansion->stop();
}

} // namespace tulvo
