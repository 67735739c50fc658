#pragma once

// The list of applications whose copies the history does not record: each with its icon, name and
// identifier (its desktop-entry id), a button that removes it, and two buttons that add one: an
// application picked among the installed ones, or the application in front.
//
// The list keeps its order (additions go to the end) and never holds an identifier twice
// (identifiers compare exactly, case included). Every change writes the whole list at once. The
// stored filter mode (record all but these, or only these) is shown as it is: showing the section
// never changes it. The rows are painted by one list view, so a long list costs one widget.
//
// Main thread.

#include "historysettings/HistorySettingsRequests.h"
#include "settings/BlockedAppEntry.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QListView;

namespace tulvo {

class Localizer;
class SettingsService;
class SourceAppIcon;

struct ExcludedApplicationsDeps {
    SettingsService& settings;
    const Localizer& texts;
    // The picker of installed applications (not offered: no add button), the application in front
    // (asked each time the section is drawn and when its button is pressed; not offered: no button)
    // and the applications' icons (none: every row with its letter tile).
    HistorySettingsRequests& requests;
};

namespace excluded_apps {
// The list with `entry` at the end; none when its identifier is listed already.
std::optional<std::vector<BlockedAppEntry>> adding(const std::vector<BlockedAppEntry>& list,
                                                   const BlockedAppEntry& entry);
// The list without every entry that has `entry`'s identifier, the others in their order.
std::vector<BlockedAppEntry> removing(const std::vector<BlockedAppEntry>& list, const BlockedAppEntry& entry);
// The second line of a row: the identifier, when the entry has a name that shows instead of it.
std::optional<QString> secondLine(const BlockedAppEntry& entry);
// The letter of the tile drawn without an icon: the first character of the display name, upper-cased.
QString tileLetter(const BlockedAppEntry& entry);
} // namespace excluded_apps

class ExcludedApplicationsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    static constexpr int kRowHeight = 36;
    static constexpr int kIconSide = 24;
    static constexpr int kRemoveSide = 22;
    // Rows shown before the list scrolls.
    static constexpr int kVisibleRows = 8;

    explicit ExcludedApplicationsSection(ExcludedApplicationsDeps deps, QWidget* parent = nullptr);
    ~ExcludedApplicationsSection() override;

    // What the stored settings hold now; the section follows every change.
    void refresh();

    QListView* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* modeLabel() const { return m_mode; }
    QAbstractButton* addButton() const { return m_add; }
    QAbstractButton* addFrontmostButton() const { return m_addFrontmost; }
    // Where the remove button of a row is, in the list's viewport.
    QRect removeButtonRect(int row) const;

    void insert(const BlockedAppEntry& entry);
    void remove(const BlockedAppEntry& entry);
    void addFromPicker();
    void addFrontmost();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write(std::vector<BlockedAppEntry> list);
    void refreshFrontmost();
    bool offersFrontmost() const { return m_deps.requests.offers(HistorySettingsPart::frontmostApp); }

    ExcludedApplicationsDeps m_deps;
    QLabel* m_mode = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    QAbstractButton* m_add = nullptr;
    QAbstractButton* m_addFrontmost = nullptr;
    struct Model;
    Model* m_model = nullptr;
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tulvo
