#pragma once

// A top-level widget that is part of the capture interface: its window carries the capture-chrome
// mark (CaptureChromeWindow) from the moment it is first shown, so window picking never offers it.
// It adds nothing else; users set its flags, stacking, sharing type and content themselves.

#include <QWidget>

namespace tulvo {

class CaptureChromePanel : public QWidget {
public:
    explicit CaptureChromePanel(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    // Subclasses that override it call this one first.
    void showEvent(QShowEvent* event) override;
};

} // namespace tulvo
