#include "recordingchrome/RecordingChromeWindows.h"

#include "recordingchrome/RecordingWindowsDeps.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "system/CaptureSharingSettings.h"
#include "ui/CaptureChromeWindow.h"
#include "ui/DesktopCompositing.h"

#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace tulvo::RecordingChromeWindows {

Qt::WindowFlags flags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
           Qt::NoDropShadowWindowHint;
}

void prepare(QWidget& window, bool composites)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_TranslucentBackground, composites);
    window.setFocusPolicy(Qt::NoFocus);
}

CaptureSharingType sharingType(const SettingsService& settings)
{
    return CaptureProcessVisibility::settledChromeSharingType(settings.current<CaptureSharingSettings>());
}

void applySharingType(QWidget& window, CaptureSharingType type)
{
    if (QWindow* handle = window.windowHandle()) CaptureChromeWindow::applySharingType(*handle, type);
}

} // namespace tulvo::RecordingChromeWindows

namespace tulvo {

RecordingChromePlate::RecordingChromePlate(const RecordingWindowsDeps& deps, Qt::WindowFlags flags,
                                           double cornerRadius)
    : CaptureChromePanel(nullptr, flags), m_sharing(RecordingChromeWindows::sharingType(*deps.settings)),
      m_composites(deps.compositing && deps.compositing->desktopComposites()),
      m_theme(deps.appearance && deps.appearance->systemIsDark()), m_cornerRadius(cornerRadius)
{
    RecordingChromeWindows::prepare(*this, m_composites);
}

void RecordingChromePlate::showEvent(QShowEvent* event)
{
    CaptureChromePanel::showEvent(event);
    RecordingChromeWindows::applySharingType(*this, m_sharing);
}

void RecordingChromePlate::resizeEvent(QResizeEvent* event)
{
    CaptureChromePanel::resizeEvent(event);
    if (!m_composites) setMask(QRegion(plate().toFillPolygon().toPolygon()));
}

void RecordingChromePlate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(plate(), m_theme.barBackground(m_composites));
    painter.setPen(QPen(m_theme.stroke(), 1));
    painter.drawPath(plate());
}

QPainterPath RecordingChromePlate::plate() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    return path;
}

} // namespace tulvo
