#include "ui/CaptureChromePanel.h"

#include "ui/CaptureChromeWindow.h"

#include <QWindow>

namespace tulvo {

CaptureChromePanel::CaptureChromePanel(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void CaptureChromePanel::showEvent(QShowEvent* event)
{
    // The native window exists by now and is mapped only after this event; changing the window
    // flags later makes a new one, which the next show marks again.
    if (QWindow* window = windowHandle()) CaptureChromeWindow::mark(*window);
    QWidget::showEvent(event);
}

} // namespace tulvo
