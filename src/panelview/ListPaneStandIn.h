#pragma once

// A plain painted list of the listed clips (kind tile, title, shortcut hint, selection), standing in
// for the clip list pane in the window layout until the real one takes its place in makeListPane.

#include "ui/PanelTheme.h"

#include <QWidget>

namespace tulvo {

class ClipboardPanelViewModel;

class ListPaneStandIn final : public QWidget {
    Q_OBJECT

public:
    ListPaneStandIn(ClipboardPanelViewModel& model, QWidget* parent = nullptr);
    void setTheme(const PanelTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipboardPanelViewModel& m_model;
    PanelTheme m_theme;
};

} // namespace tulvo
