#pragma once

// The sheet in which one panel category is edited: its name, icon and tint, whether it is smart
// (filled by its rule) or manual (filled by hand), and a smart category's rule. It works on a
// private copy and never touches the stored list: Save hands the copy, its name trimmed, to
// `onSave`, Cancel (or Escape, or closing the window) calls `onCancel`, and the presenter decides
// what to store and closes the sheet.
//
// While the user edits, the last line counts the clips (and their bytes) that the rule being
// edited selects: 300 ms after the rule last changed the sheet asks `statsProvider`. Only the
// newest question's answer is shown; an answer that comes back after a newer question was asked is
// dropped, so figures of an older rule never replace those of the current one.

#include "core/Clock.h"
#include "core/FilterCategory.h"
#include "core/HistoryMaintenance.h"
#include "core/Lifetime.h"

#include "settingswindow/SettingsSheet.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tulvo {

class CategoryIconPicker;
class CategoryTintPicker;
class Localizer;
class MainQueue;
class PreviewPill;
class SettingsSegmentedTabs;

// Counts what a rule selects; the answer comes on the main thread, none when there is no count.
using CategoryStatsProvider =
    std::function<void(const CategoryRule& rule, std::function<void(std::optional<ClipStoreStats>)> answer)>;
// Makes the editor of a smart category's rule; it reports every edit with the whole new rule. A
// built-in category passes its default rule, which the editor offers to go back to.
using CategoryRuleEditorFactory = std::function<QWidget*(QWidget* parent, const CategoryRule& initial,
                                                         std::optional<CategoryRule> defaultRule,
                                                         std::function<void(const CategoryRule&)> onEdited)>;

struct CategoryEditorSheetDeps {
    const Localizer& texts;
    std::shared_ptr<MainQueue> mainQueue;
    CategoryStatsProvider statsProvider;
    // None: a smart category's rule is shown by no editor (name, look and kind are still edited).
    CategoryRuleEditorFactory makeRuleEditor;
    // The draft is a category the sheet adds, not one it changes.
    bool creating = false;
};

// The rules of the draft, kept apart from the widgets.
namespace category_draft {
// The draft as it is saved: the name without white space and line breaks at either end.
FilterCategory normalized(const FilterCategory& draft);
bool canSave(const FilterCategory& draft);
// "editor.newTitle" while the sheet adds the draft, whatever its name so far; "editor.editTitle" for
// a category that exists.
QString titleKey(const FilterCategory& draft, bool creating);
// Switches the draft's kind. To manual, the smart rule is set aside in `stash` and the rule becomes
// membership of this category; to smart, the stashed rule comes back (match-all when there is
// none). Switching to the kind the draft has changes nothing.
void switchKind(FilterCategory& draft, std::optional<CategoryRule>& stash, CategoryKind kind);
// What the rule part of the sheet shows.
enum class RuleSection { manualNotice, ruleEditor, structuralNotice };
RuleSection ruleSection(const FilterCategory& draft);
} // namespace category_draft

class CategoryEditorSheet : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 560;
    static constexpr double kStatsDelaySeconds = 0.3;

    CategoryEditorSheet(CategoryEditorSheetDeps deps, FilterCategory draft,
                        std::function<void(const FilterCategory&)> onSave, std::function<void()> onCancel,
                        QWidget* parent = nullptr);
    ~CategoryEditorSheet() override;

    const FilterCategory& draft() const { return m_draft; }
    const std::optional<ClipStoreStats>& draftStats() const { return m_draftStats; }
    // Sets the draft's kind as the source control does.
    void setKind(CategoryKind kind);
    // Takes a rule as the rule editor reports it.
    void setRule(const CategoryRule& rule);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    CategoryIconPicker* iconPicker() const { return m_icons; }
    CategoryTintPicker* tintPicker() const { return m_tints; }
    PreviewPill* previewPill() const { return m_preview; }
    // None for a built-in category.
    SettingsSegmentedTabs* sourceControl() const { return m_source; }
    QWidget* ruleSectionWidget() const { return m_ruleSection; }
    QLabel* statsLine() const { return m_stats; }
    QString statsText() const;

    void reject() override;

private:
    void buildRuleSection();
    void draftChanged();
    void ruleChanged();
    void refreshStats();
    void showStats();

    CategoryEditorSheetDeps m_deps;
    FilterCategory m_draft;
    std::function<void(const FilterCategory&)> m_onSave;
    std::function<void()> m_onCancel;
    std::optional<ClipStoreStats> m_draftStats;
    std::optional<CategoryRule> m_stashedSmartRule;
    // Numbers the statistics questions; only the answer to the newest is shown.
    std::uint64_t m_statsGeneration = 0;
    Cancellable m_statsTask;

    QLineEdit* m_name = nullptr;
    PreviewPill* m_preview = nullptr;
    CategoryIconPicker* m_icons = nullptr;
    CategoryTintPicker* m_tints = nullptr;
    SettingsSegmentedTabs* m_source = nullptr;
    QLabel* m_sourceDescription = nullptr;
    QVBoxLayout* m_ruleHolder = nullptr;
    QWidget* m_ruleSection = nullptr;
    QLabel* m_stats = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    // Last: ends first, so no wait or answer reaches a sheet being taken down.
    Lifetime m_lifetime;
};

} // namespace tulvo
