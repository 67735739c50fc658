#pragma once

// The clipboard section of the settings window: a bar of sub-tabs over the content of the chosen
// one. The panel sub-tab is built here; categories come from the application
// (ClipboardSettingsRequests), history, favorites (the snippets) and sync from the areas that
// contribute them to the window (SettingsPageContribution::clipboardSubTab), and a sub-tab nobody offers has
// no segment. The chosen sub-tab lives in the navigator; one it names that is not offered shows the panel
// sub-tab.
//
// The panel sub-page shows the shortcut that opens the panel (with a jump to where it is changed)
// and how the panel is shown: window or bar (two picture cards), the bar's edge, where the window
// opens, the window's preview pane, and whether a pasted clip moves to the top. Every choice is
// written at once, and the page follows changes made elsewhere.
//
// Main thread.

#include "panelsettings/ClipboardSettingsRequests.h"
#include "product/BuildTarget.h"
#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsPageScroll.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QStackedWidget;
class QVBoxLayout;

namespace tulvo {

class Localizer;
class MainQueue;
class PanelDisplayModeLegendPicker;
class SettingsNavigator;
class SettingsRootView;
class SettingsRow;
class SettingsSegmentedTabs;
class SettingsService;
class SettingsSwitch;

struct SettingsClipboardPageDeps {
    SettingsService& settings;
    const Localizer& texts;
    SettingsNavigator& navigator;
    std::shared_ptr<MainQueue> mainQueue;
    BuildTarget target;
    ClipboardSettingsRequests& requests;
    // The window whose contributions give the sub-tabs of other areas; null: only the section's own.
    SettingsRootView* root = nullptr;
};

// Whether the clipboard section offers a place of its own: a categories sub-tab the application
// does not offer is not offered. The places of the contributed sub-tabs are their
// contributions' to answer (they are offered here). No sub-tab means the panel sub-page.
bool clipboardPlaceOffered(const ClipboardSettingsRequests& requests, std::optional<ClipboardSubTab> tab);

class SettingsClipboardPanelSubPage : public SettingsPageScroll {
    Q_OBJECT
public:
    // The fixed keys of the panel that switch the same settings.
    static constexpr auto kDisplayModeKey = u"Ctrl+L";
    static constexpr auto kPreviewKey = u"Ctrl+B";

    SettingsClipboardPanelSubPage(SettingsService& settings, const Localizer& texts,
                                  SettingsNavigator& navigator, std::shared_ptr<MainQueue> mainQueue,
                                  BuildTarget target, QWidget* parent = nullptr);
    ~SettingsClipboardPanelSubPage() override;

    SettingsRow* shortcutRow() const { return m_shortcutRow; }
    PanelDisplayModeLegendPicker* displayModePicker() const { return m_displayMode; }
    SettingsSegmentedTabs* edgePicker() const { return m_edge; }
    QComboBox* openPositionPicker() const { return m_openPosition; }
    SettingsSwitch* previewSwitch() const { return m_preview; }
    SettingsSwitch* returnToTopSwitch() const { return m_returnToTop; }
    // The rows that come and go with the display mode (with their dividers).
    SettingsRow* edgeRow() const { return m_edgeRow; }
    SettingsRow* openPositionRow() const { return m_openPositionRow; }
    SettingsRow* previewRow() const { return m_previewRow; }

private:
    void refresh();
    void rebuildShortcutRow();

    SettingsService& m_settings;
    const Localizer& m_texts;
    BuildTarget m_target;
    QWidget* m_shortcutHolder = nullptr;
    SettingsRow* m_shortcutRow = nullptr;
    PanelDisplayModeLegendPicker* m_displayMode = nullptr;
    SettingsSegmentedTabs* m_edge = nullptr;
    QComboBox* m_openPosition = nullptr;
    SettingsSwitch* m_preview = nullptr;
    SettingsSwitch* m_returnToTop = nullptr;
    SettingsRow* m_edgeRow = nullptr;
    SettingsRow* m_openPositionRow = nullptr;
    SettingsRow* m_previewRow = nullptr;
    std::vector<std::pair<QWidget*, QWidget*>> m_windowRows;
    QWidget* m_edgeDivider = nullptr;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

class SettingsClipboardPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabBarMaxWidth = 484;
    static constexpr int kTabBarTop = 16;
    static constexpr int kTabBarBottom = 6;
    // Space around the categories and favorites content.
    static constexpr int kHostedInset = 20;

    explicit SettingsClipboardPage(SettingsClipboardPageDeps deps, QWidget* parent = nullptr);
    ~SettingsClipboardPage() override;

    // The sub-tabs offered, in the bar's order.
    const std::vector<ClipboardSubTab>& offeredTabs() const { return m_tabs; }
    // The sub-tab whose content is shown.
    ClipboardSubTab shownTab() const { return m_shown; }
    SettingsSegmentedTabs* tabBar() const { return m_bar; }
    // The content of a sub-tab; null until it was first shown.
    QWidget* content(ClipboardSubTab tab) const;

private:
    void showSelectedTab();
    QWidget* build(ClipboardSubTab tab);
    // The content of a sub-tab another area contributes and offers now; none otherwise.
    std::optional<SettingsPageContribution::SubPageBuilder> contributed(ClipboardSubTab tab) const;

    SettingsClipboardPageDeps m_deps;
    std::vector<ClipboardSubTab> m_tabs;
    ClipboardSubTab m_shown = ClipboardSubTab::panel;
    SettingsSegmentedTabs* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::map<ClipboardSubTab, QWidget*> m_contents;
};

} // namespace tulvo
