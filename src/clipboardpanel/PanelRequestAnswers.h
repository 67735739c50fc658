#pragma once

// The application's answers to the panel's requests: the clipboard, the panel's window, the reload of
// text expansion and the preview window. Each is made once by the panel's module over the services it
// names and outlives the panel's model.
//
// Main thread.

#include "core/Lifetime.h"
#include "panel/PanelRequests.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class ClipboardMonitor;
class ClipboardPanelViewModel;
class GeneralPasteboard;
class MainQueue;
class OwnPasteboardLedger;
class PanelWindowController;
class PasteServices;
class QuickLookController;
class SecurityScopedFileAccess;
class SharedQuickLookWindow;

// The program's own writes go through the ledger, so the recorder knows the clip is already in the
// history; whole reads go through the recorder's queue, between its own reads.
class AppPanelClipboard final : public PanelClipboard {
public:
    AppPanelClipboard(std::shared_ptr<GeneralPasteboard> pasteboard,
                      std::shared_ptr<OwnPasteboardLedger> ledger,
                      std::shared_ptr<const SecurityScopedFileAccess> fileAccess, ClipboardMonitor* monitor,
                      std::shared_ptr<MainQueue> mainQueue);

    bool writeClip(const std::vector<Representation>& representations) override;
    void readRaw(std::function<void(RawPasteboard)> done) override;

private:
    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::shared_ptr<OwnPasteboardLedger> m_ledger;
    std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    ClipboardMonitor* m_monitor;
    std::shared_ptr<MainQueue> m_mainQueue;
};

// Pasting where the paste engine could not be built: each paste tells why, in the panel's toast.
class AppUnavailablePasting final : public PanelPasting {
public:
    explicit AppUnavailablePasting(QString message) : m_message(std::move(message)) {}
    void attach(ClipboardPanelViewModel* model) { m_model = model; }

    void paste(const ClipItem&, bool) override { tell(); }
    void pasteCombinedText(const QString&) override { tell(); }
    void pasteSegments(const std::vector<MultiPasteSegment>&) override { tell(); }

private:
    void tell();

    QString m_message;
    ClipboardPanelViewModel* m_model = nullptr;
};

// The panel's window exists only after the model it shows: until it is attached, closing does
// nothing and there is no frame or dialog parent.
class AppPanelWindow final : public PanelWindowRequests {
public:
    explicit AppPanelWindow(std::shared_ptr<MainQueue> mainQueue);
    void attach(PanelWindowController* controller) { m_controller = controller; }

    void closePanel(bool slowSlide) override;
    QWindow* dialogParent() const override;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    PanelWindowController* m_controller = nullptr;
    // Last: a close still queued when this goes does nothing.
    Lifetime m_lifetime;
};

// Text expansion reloads its triggers; nothing to reload while it does not run.
class AppTextExpansionRules final : public TextExpansionRules {
public:
    explicit AppTextExpansionRules(PasteServices& paste) : m_paste(paste) {}
    void rulesChanged() override;

private:
    PasteServices& m_paste;
};

// The preview window of the selected clip: the application's one window, with this controller as
// its presenter.
class AppQuickLook final : public QuickLookRequesting {
public:
    AppQuickLook(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor,
                 std::shared_ptr<const SecurityScopedFileAccess> fileAccess, SharedQuickLookWindow& window);
    void toggleQuickLook(QuickLookController::PayloadProvider payload) override;

private:
    std::shared_ptr<QuickLookController> m_controller;
    std::shared_ptr<QuickLookPresenter> m_presenter;
};

} // namespace tulvo
