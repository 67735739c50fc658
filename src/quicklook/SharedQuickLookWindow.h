#pragma once

// The application's one preview window: none until it is first asked for, then always the same one,
// kept as long as this. Whoever shows previews in it is named once (presentWith()) and becomes the
// window's data source when it opens.
//
// Main thread.

#include "quicklook/QuickLookController.h"

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Localizer;
class MainQueue;
class MediaPlayerMaking;
class QuickLookPresenter;
class QuickLookWindow;
class SecurityScopedFileAccess;

class SharedQuickLookWindow final : public std::enable_shared_from_this<SharedQuickLookWindow> {
public:
    // What the window reads files through, its texts, where it reads them, and the players of audio
    // and video files.
    SharedQuickLookWindow(std::shared_ptr<const SecurityScopedFileAccess> access,
                          std::shared_ptr<const Localizer> texts, std::shared_ptr<MainQueue> mainQueue,
                          std::shared_ptr<BackgroundExecutor> executor,
                          std::shared_ptr<MediaPlayerMaking> players);
    ~SharedQuickLookWindow();

    SharedQuickLookWindow(const SharedQuickLookWindow&) = delete;
    SharedQuickLookWindow& operator=(const SharedQuickLookWindow&) = delete;

    // The window as a controller reaches it; it does not keep this alive. Made with make_shared only.
    QuickLookPanelAccess panels();
    void presentWith(const std::shared_ptr<QuickLookPresenter>& presenter);

private:
    QuickLookWindow& window();

    std::shared_ptr<const SecurityScopedFileAccess> m_access;
    std::shared_ptr<const Localizer> m_texts;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<BackgroundExecutor> m_executor;
    std::shared_ptr<MediaPlayerMaking> m_players;
    std::unique_ptr<QuickLookWindow> m_window;
    std::weak_ptr<QuickLookPresenter> m_presenter;
};

} // namespace tulvo
