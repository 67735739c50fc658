#pragma once

// The rule of a smart category: whether all or any of its conditions must hold, one row per
// condition (a type menu, an editor of the condition's value, a remove button), adding a condition
// of a chosen type with its starting value, and for built-in categories going back to the default
// rule.
//
// The editor reports every user action once, through `onEdited`, with the complete new rule, and
// shows that rule at once; setRule shows a rule the host changed, without reporting it.

#include "core/CategoryRule.h"
#include "core/NameTable.h"
#include "panelsettings/ConditionEditors.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace tulvo {

class ContentTypeMenu;
class InstalledApplications;
class Localizer;
class MenuPill;
class SettingsSegmentedTabs;
class SourceAppIcon;

// The kinds of condition the editor offers, in menu order.
enum class PredicateType { type, app, dateRange, textContains, isSnippet, sizeAtLeastKB };

inline constexpr auto kPredicateTypeNames = makeNameTable<PredicateType>({
    {PredicateType::type, u"type"},
    {PredicateType::app, u"app"},
    {PredicateType::dateRange, u"dateRange"},
    {PredicateType::textContains, u"textContains"},
    {PredicateType::isSnippet, u"isSnippet"},
    {PredicateType::sizeAtLeastKB, u"sizeAtLeastKB"},
});
constexpr const auto& nameTable(std::type_identity<PredicateType>)
{
    return kPredicateTypeNames;
}

namespace RuleEditing {

inline constexpr int kMinimumKilobytes = 1;
inline constexpr int kMaximumKilobytes = 100000;
inline constexpr int kKilobyteStep = 50;

// "predicate." followed by the raw name.
QString labelKey(PredicateType type);
// The condition a new row of the type starts with.
CategoryPredicate startingPredicate(PredicateType type);
// The type a condition shows in its row: the kind and subkind forms show as a type condition; a
// manual-category condition has none.
std::optional<PredicateType> typeOf(const CategoryPredicate& predicate);

// Each returns the rule after one edit; an index outside the rule changes nothing.
CategoryRule adding(const CategoryRule& rule, PredicateType type);
CategoryRule replacing(const CategoryRule& rule, std::size_t index, const CategoryPredicate& predicate);
CategoryRule removing(const CategoryRule& rule, std::size_t index);
// Another type starts over with that type's starting condition; the same type keeps the value.
CategoryRule retyping(const CategoryRule& rule, std::size_t index, PredicateType type);

} // namespace RuleEditing

struct RuleEditorDeps {
    const Localizer& texts;
    // The installed applications an application condition picks from; none hides that button.
    InstalledApplications* installed = nullptr;
    // The application in front, other than this program; empty hides the button that adds it.
    std::function<std::optional<BlockedAppEntry>()> frontmostApp;
    // Icons of installed applications; none draws a placeholder.
    SourceAppIcon* appIcons = nullptr;
    // The default rule of a built-in category; set, it offers going back to it.
    std::optional<CategoryRule> defaultRule;
};

// One condition: its type menu, the editor of its value and its remove button.
class PredicateRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTypePillWidth = 110;

    PredicateRow(const RuleEditorDeps& deps, CategoryPredicate predicate,
                 std::function<void(const CategoryPredicate&)> update,
                 std::function<void(PredicateType)> retype, std::function<void()> remove,
                 QWidget* parent = nullptr);

    // Shows another value of the same case in place; false when the row cannot (another case), and
    // a new row is needed.
    bool show(const CategoryPredicate& predicate);
    const CategoryPredicate& predicate() const { return m_predicate; }

    MenuPill* typePill() const { return m_typePill; }
    QAction* typeAction(PredicateType type) const;
    QWidget* valueEditor() const { return m_valueEditor; }
    QAbstractButton* removeButton() const { return m_remove; }

private:
    void buildValueEditor(const RuleEditorDeps& deps);

    CategoryPredicate m_predicate;
    std::function<void(const CategoryPredicate&)> m_update;
    MenuPill* m_typePill = nullptr;
    QMenu* m_typeMenu = nullptr;
    std::vector<QAction*> m_typeActions;
    QWidget* m_valueEditor = nullptr;
    QAbstractButton* m_remove = nullptr;
};

class RuleEditor : public QWidget {
    Q_OBJECT
public:
    RuleEditor(RuleEditorDeps deps, CategoryRule initial, std::function<void(const CategoryRule&)> onEdited,
               QWidget* parent = nullptr);
    ~RuleEditor() override;

    CategoryRule rule() const { return m_rule; }
    void setRule(const CategoryRule& rule);

    SettingsSegmentedTabs* combinatorTabs() const { return m_combinator; }
    // Null without a default rule.
    QPushButton* resetButton() const { return m_reset; }
    QMenu* addMenu() const { return m_addMenu; }
    QAction* addAction(PredicateType type) const;
    QWidget* emptyState() const { return m_emptyState; }
    QWidget* card() const { return m_card; }
    int rowCount() const { return static_cast<int>(m_entries.size()); }
    PredicateRow* row(int index) const;
    // The label between row `index` - 1 and row `index` (none above the first row).
    QLabel* joiner(int index) const;
    // The button under the rows that opens the add menu (hidden while there are none).
    QAbstractButton* addButton() const { return m_addButton; }

private:
    struct Entry;
    void apply(const CategoryRule& next);
    void edit(const CategoryRule& next);
    void sync();
    std::unique_ptr<Entry> makeEntry(std::size_t index, const CategoryPredicate& predicate);
    void chainTabOrder();

    RuleEditorDeps m_deps;
    CategoryRule m_rule;
    std::function<void(const CategoryRule&)> m_onEdited;
    SettingsSegmentedTabs* m_combinator = nullptr;
    QPushButton* m_reset = nullptr;
    QMenu* m_addMenu = nullptr;
    std::vector<QAction*> m_addActions;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_addButtonBar = nullptr;
    QAbstractButton* m_addButton = nullptr;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace tulvo
