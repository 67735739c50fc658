#pragma once

// The root of everything the clipboard panel window shows, over the one panel view model. In window
// mode it lays out the top bar (search field, category tabs, keep-open and settings buttons), a 1-pt
// divider row, and below them the clip list and, while the preview is shown, the list/preview divider
// and the preview column. The bottom overlays (multi-selection bar and toast) float over all of it.
// In the bar modes the bar panel takes the place of all of it.
//
// The root computes the panel's theme from the appearance and accent settings and whether the desktop
// is dark (setSystemDark), and hands it to every part. It owns the search field's keyboard focus: the
// field takes it when the panel comes on screen, when the view model asks for it, and when the
// selected clip changes while no inline editor is open.

#include "panel/PreviewSnapshotCache.h"
#include "panelview/PanelChromeLayout.h"
#include "previews/PreviewServices.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BarPanelView;
class ClipboardPanelViewModel;
class ClipListPane;
class DragPreviewMorpher;
struct ClipItem;
class ListPreviewDivider;
class Localizer;
class PanelBottomOverlays;
class PanelSearchField;
class PanelTopBar;
class PreviewPane;
class SourceAppIcon;

class ClipboardPanelView final : public QWidget {
    Q_OBJECT

public:
    // The texts come from the view model's localizer. Rows show the icons of the applications clips
    // came from when `appIcons` is given (it outlives the view).
    // `previews` are the services of the preview's content views (none: the views show what they can
    // without them).
    explicit ClipboardPanelView(ClipboardPanelViewModel& model, SourceAppIcon* appIcons = nullptr,
                                PreviewServices previews = {}, QWidget* parent = nullptr);
    ~ClipboardPanelView() override;

    // Whether the desktop is dark; the theme follows it while the appearance setting is "system".
    void setSystemDark(bool dark);
    const PanelTheme& theme() const { return m_theme; }

    PanelTopBar* topBar() const { return m_topBar; }
    PanelSearchField* searchField() const;
    ClipListPane* listPane() const { return m_listPane; }
    ListPreviewDivider* divider() const { return m_divider; }
    PreviewPane* previewPane() const { return m_preview; }
    PanelBottomOverlays* overlays() const { return m_overlays; }
    BarPanelView* barView() const { return m_bar; }
    DragPreviewMorpher& dragMorpher() const { return *m_dragMorpher; }
    // The whole content while the display mode is a bar.
    BarPanelView* barPanel() const { return m_bar; }
    // Gives the search field the keyboard focus.
    void focusSearch();
    bool searchFocused() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void themeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A right click on the panel's surface opens the chrome menu.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applySettings();
    void updateTheme();
    void layoutColumns();
    void selectionChanged();
    PanelSearchField* activeSearchField() const;
    void startDrag(const std::vector<ClipItem>& clips, QWidget* source);
    void buildPreview();
    void markChromeSurface();

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    // Shrinks a dragged clip's image over the category tabs.
    std::unique_ptr<DragPreviewMorpher> m_dragMorpher;
    // What the preview's content views share, and the text snapshots of recently shown clips.
    PreviewServices m_previewServices;
    PreviewSnapshotCache m_previewSnapshots;
    PanelTheme m_theme;
    bool m_systemDark = false;
    bool m_themeApplied = false;
    PanelTopBar* m_topBar = nullptr;
    ClipListPane* m_listPane = nullptr;
    ListPreviewDivider* m_divider = nullptr;
    PreviewPane* m_preview = nullptr;
    PanelBottomOverlays* m_overlays = nullptr;
    BarPanelView* m_bar = nullptr;
    panel_layout::ListWidthDrag m_listWidthDrag;
    std::optional<std::optional<std::int64_t>> m_lastSelectedID;
};

} // namespace tulvo
