#pragma once

// The window setup the windows of a screen recording share: frameless, above other windows, never
// taking the focus and never activating the program when shown, marked as capture chrome with the
// sharing type the settings give; see-through where the desktop composites. Main thread.

#include "system/CaptureProcessVisibility.h"
#include "ui/CaptureChromePanel.h"
#include "ui/PanelTheme.h"

#include <QPainterPath>

#include <QWidget>

namespace tulvo {

class SettingsService;
struct RecordingWindowsDeps;

namespace RecordingChromeWindows {

Qt::WindowFlags flags();
// Attributes of a chrome window: shown without activating, see-through when `composites`.
void prepare(QWidget& window, bool composites);
CaptureSharingType sharingType(const SettingsService& settings);
// Records the sharing type on the window's native window; call from showEvent.
void applySharingType(QWidget& window, CaptureSharingType type);

} // namespace RecordingChromeWindows

// A chrome window that is a rounded plate in the bars' colours with a hairline edge, in the desktop's
// light or dark look, cut to its rounded shape where the desktop does not composite.
class RecordingChromePlate : public CaptureChromePanel {
public:
    RecordingChromePlate(const RecordingWindowsDeps& deps, Qt::WindowFlags flags, double cornerRadius);

    bool composites() const { return m_composites; }
    const PanelTheme& theme() const { return m_theme; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath plate() const;

    const CaptureSharingType m_sharing;
    const bool m_composites;
    const PanelTheme m_theme;
    const double m_cornerRadius;
};

} // namespace tulvo
