#pragma once

// The whole content of the settings window: the header (close, back and forward, title) over a
// sidebar of sections (search field, section list, quit button) beside the page of the selected
// section, or the search results while a query is typed. It owns the navigator, records every
// change of location in its history, and rebuilds its texts when the interface language changes.
// Ctrl+F anywhere in it goes to the search field; Escape closes the window.
//
// Pages are registered by section, directly or as contributions (which bring their search entries
// and the groups they add to another page); a section is shown in the sidebar (and its search entries
// are offered) only when it has a page and its feature is in the build.

#include "settings/SettingsPlaces.h"
#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsSearch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

namespace tulvo {

class SettingsCloseButton;
class SettingsHeaderTitle;
class SettingsHoverButton;
class SettingsNavigator;
struct SettingsWindowDeps;

class SettingsRootView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 176;

    using PageBuilder = std::function<QWidget*(SettingsRootView& root, SettingsSection section)>;

    explicit SettingsRootView(SettingsWindowDeps& deps, QWidget* parent = nullptr);
    ~SettingsRootView() override;

    SettingsWindowDeps& deps() const { return m_deps; }
    SettingsNavigator& navigator() const { return *m_navigator; }

    void registerPage(SettingsSection section, PageBuilder builder);
    // Registers the contribution's page, if it has one, and keeps its search entries and group.
    void addContribution(SettingsPageContribution contribution);
    // The groups contributed to the page of `section`, in the order they were added.
    std::vector<SettingsPageContribution::GroupBuilder> contributedGroups(SettingsSection section) const;
    // The content of the clipboard section's sub-tab an area contributes, when it offers the sub-tab
    // now; none otherwise (the first contribution of the sub-tab counts).
    std::optional<SettingsPageContribution::SubPageBuilder> contributedSubPage(ClipboardSubTab tab) const;
    bool sectionShown(SettingsSection section) const;
    // The sections of the sidebar, in order.
    std::vector<SettingsSection> sidebarSections() const;

    QString searchQuery() const;
    void setSearchQuery(const QString& query);
    std::vector<SettingsSearchEntry> searchEntries() const;
    // Opens a search result: the query is emptied and the navigator opens the target.
    void openSearchResult(const SettingsTarget& target);

    // Tab (forward) or Shift-Tab (backward): the next or previous section of the sidebar, wrapping;
    // from a section without a row, the first one.
    void cycleSection(bool backward);

    // The page now shown; none while searching.
    QWidget* currentPage() const;
    QListWidget* sidebar() const { return m_sidebar; }
    QListWidget* searchResults() const { return m_results; }
    QLineEdit* searchField() const { return m_search; }
    SettingsCloseButton* closeButton() const { return m_close; }
    SettingsHoverButton* backButton() const { return m_back; }
    SettingsHoverButton* forwardButton() const { return m_forward; }
    // The title in the header, whose quick clicks open the capture-visibility prompt.
    SettingsHeaderTitle* headerTitle() const { return m_title; }

Q_SIGNALS:
    // Escape, or the header's close button.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void retranslate();
    void refreshSidebar();
    void refreshHeader();
    void keepQuitAfter(QWidget* page);
    void openResultItem(QListWidgetItem* item);
    void refreshContent();
    void refreshResults();

    SettingsWindowDeps& m_deps;
    std::unique_ptr<SettingsNavigator> m_navigator;
    std::map<SettingsSection, PageBuilder> m_builders;
    std::map<SettingsSection, QPointer<QWidget>> m_pages;
    std::vector<SettingsPageContribution> m_contributions;
    SettingsHeaderTitle* m_title = nullptr;
    SettingsCloseButton* m_close = nullptr;
    SettingsHoverButton* m_back = nullptr;
    SettingsHoverButton* m_forward = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_sidebar = nullptr;
    SettingsHoverButton* m_quit = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_resultsPane = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_noResults = nullptr;
    bool m_refreshingSidebar = false;
};

} // namespace tulvo
