#include "clipboardpanel/PanelRequestAnswers.h"

#include "core/MainQueue.h"
#include "expansion/PasteServices.h"
#include "expansion/TextExpansionEngine.h"
#include "panel/ClipboardPanelViewModel.h"
#include "paste/PasteEngine.h"
#include "pasteboard/ClipboardMonitor.h"
#include "quicklook/SharedQuickLookWindow.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"

namespace tulvo {

AppPanelClipboard::AppPanelClipboard(std::shared_ptr<GeneralPasteboard> pasteboard,
                                     std::shared_ptr<OwnPasteboardLedger> ledger,
                                     std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                                     ClipboardMonitor* monitor, std::shared_ptr<MainQueue> mainQueue)
    : m_pasteboard(std::move(pasteboard)), m_ledger(std::move(ledger)), m_fileAccess(std::move(fileAccess)),
      m_monitor(monitor), m_mainQueue(std::move(mainQueue))
{
}

bool AppPanelClipboard::writeClip(const std::vector<Representation>& representations)
{
    if (!m_pasteboard) return false;
    return PasteEngine::writeToPasteboard(representations, false, OwnPasteboardWrite::alreadyRecorded,
                                          *m_pasteboard, m_ledger.get(), *m_fileAccess)
        .has_value();
}

void AppPanelClipboard::readRaw(std::function<void(RawPasteboard)> done)
{
    if (!m_monitor) {
        done({});
        return;
    }
    m_monitor->readRaw([queue = m_mainQueue, done = std::move(done)](RawPasteboard read) {
        queue->async([done, read = std::move(read)] { done(read); });
    });
}

void AppUnavailablePasting::tell()
{
    if (m_model) m_model->showToast(m_message);
}

AppPanelWindow::AppPanelWindow(std::shared_ptr<MainQueue> mainQueue) : m_mainQueue(std::move(mainQueue)) {}

void AppPanelWindow::closePanel(bool slowSlide)
{
    // Outside the model's own call, which may still be using the panel.
    m_mainQueue->async(m_lifetime, [this, slowSlide] {
        if (!m_controller) return;
        m_controller->hide(slowSlide ? std::optional(PanelWindowController::kSlowBarSlideOutSeconds)
                                     : std::nullopt);
    });
}

QWindow* AppPanelWindow::dialogParent() const
{
    if (!m_controller || !m_controller->panel()) return nullptr;
    return m_controller->panel()->windowHandle();
}

void AppTextExpansionRules::rulesChanged()
{
    if (TextExpansionEngine* expansion = m_paste.textExpansion()) expansion->reloadTriggers();
}

AppQuickLook::AppQuickLook(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor,
                           std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                           SharedQuickLookWindow& window)
    : m_controller(std::make_shared<QuickLookController>(std::move(mainQueue), std::move(executor),
                                                         window.panels(), std::move(fileAccess))),
      m_presenter(std::make_shared<QuickLookPresenter>())
{
    m_presenter->setController(m_controller);
    window.presentWith(m_presenter);
}

void AppQuickLook::toggleQuickLook(QuickLookController::PayloadProvider payload)
{
    m_controller->toggle(std::move(payload));
}

} // namespace tulvo
