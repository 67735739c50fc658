#include "quicklook/SharedQuickLookWindow.h"

#include "quicklook/QuickLookWindow.h"

namespace tulvo {

SharedQuickLookWindow::SharedQuickLookWindow(std::shared_ptr<const SecurityScopedFileAccess> access,
                                             std::shared_ptr<const Localizer> texts,
                                             std::shared_ptr<MainQueue> mainQueue,
                                             std::shared_ptr<BackgroundExecutor> executor,
                                             std::shared_ptr<MediaPlayerMaking> players)
    : m_access(std::move(access)), m_texts(std::move(texts)), m_mainQueue(std::move(mainQueue)),
      m_executor(std::move(executor)), m_players(std::move(players))
{
}

SharedQuickLookWindow::~SharedQuickLookWindow() = default;

void SharedQuickLookWindow::presentWith(const std::shared_ptr<QuickLookPresenter>& presenter)
{
    m_presenter = presenter;
    if (m_window) m_window->setPresenter(presenter);
}

QuickLookWindow& SharedQuickLookWindow::window()
{
    if (!m_window) {
        m_window = std::make_unique<QuickLookWindow>(m_access, m_texts, m_mainQueue, m_executor, m_players);
        m_window->setPresenter(m_presenter);
    }
    return *m_window;
}

QuickLookPanelAccess SharedQuickLookWindow::panels()
{
    const std::weak_ptr<SharedQuickLookWindow> slot = weak_from_this();
    return QuickLookPanelAccess{[slot]() -> QuickLookPanel* {
                                    const auto kept = slot.lock();
                                    return kept ? kept->m_window.get() : nullptr;
                                },
                                [slot]() -> QuickLookPanel& {
                                    const auto kept = slot.lock();
                                    // The window outlives every controller that asks for it.
                                    Q_ASSERT(kept);
                                    return kept->window();
                                }};
}

} // namespace tulvo
