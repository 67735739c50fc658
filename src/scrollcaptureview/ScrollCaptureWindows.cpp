#include "scrollcaptureview/ScrollCaptureWindows.h"

#include "scrollcaptureview/ScrollBorderWindow.h"
#include "scrollcaptureview/ScrollCaptureHUDBar.h"
#include "scrollcaptureview/ScrollCaptureHUDPanel.h"
#include "scrollcaptureview/ScrollCapturePreviewPanel.h"
#include "settings/SettingsService.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"
#include "widgets/AnnotationTooltip.h"

namespace tulvo {

namespace {

// The sharing type of the chrome at the moment a window shows.
std::function<CaptureSharingType()> chromeSharing(const SettingsService& settings)
{
    return [&settings] {
        return CaptureProcessVisibility::settledChromeSharingType(settings.current<CaptureSharingSettings>());
    };
}

} // namespace

ScrollCaptureWindows::ScrollCaptureWindows(const Localizer& texts, const SettingsService& settings,
                                           const DesktopAppearance& appearance,
                                           std::shared_ptr<DesktopCompositing> compositing)
    : m_tooltip(std::make_unique<widgets::AnnotationTooltip>(
          widgets::makeQtPointerScreens(), chromeSharing(settings))),
      m_deps{
          .texts = &texts,
          .tooltip = m_tooltip.get(),
          .sharingType = chromeSharing(settings),
          .appearance = &appearance,
          .compositing = std::move(compositing),
      },
      m_bar(std::make_unique<ScrollCaptureHUDPanel>(m_deps)),
      m_preview(std::make_unique<ScrollCapturePreviewPanel>(m_deps))
{
}

ScrollCaptureWindows::~ScrollCaptureWindows()
{
    close();
}

void ScrollCaptureWindows::show(const QRectF& region, ScrollCaptureHUDModel& model, Actions actions)
{
    close();
    m_border = std::make_unique<ScrollBorderWindow>(region, m_deps);
    m_bar->show(region, model,
                ScrollCaptureHUDActions{std::move(actions.onFinish), std::move(actions.onCancel),
                                        std::move(actions.onToggleMode)});
    m_preview->show(region, model);
}

void ScrollCaptureWindows::setPaused(bool paused)
{
    if (m_border) m_border->setPaused(paused);
}

void ScrollCaptureWindows::close()
{
    if (m_border) {
        m_border->orderOut();
        m_border.reset();
    }
    m_bar->close();
    m_preview->close();
}

bool ScrollCaptureWindows::overlapsRegion() const
{
    return m_bar->overlapsRegion() || m_preview->overlapsRegion();
}

void ScrollCaptureWindows::setHiddenWhileGrabbing(bool hidden)
{
    m_bar->setHiddenWhileGrabbing(hidden);
    m_preview->setHiddenWhileGrabbing(hidden);
}

} // namespace tulvo
