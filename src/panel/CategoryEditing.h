#pragma once

// The category side of the panel: choosing, hiding, deleting, reordering and redefining the category
// tabs, the inline field that creates or edits a manual category, filing clips under a manual
// category, reporting changes of manual categories, and the panel's layout settings.
//
// Categories live in the settings record only; every change here is a change of the panel's settings
// group (through `editSettings`, which saves and tells the group's subscribers). The report of
// manual-category changes follows that group (notifyManualCategoryChanges); it stays silent while
// categories received from another computer are written (applyingRemoteCategories).
//
// Main thread. Owns PanelState::categories; writes the settings only through `editSettings`.

#include "core/Lifetime.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelRequests.h"
#include "panel/PanelSettings.h"
#include "panel/PanelState.h"
#include "panel/PanelTexts.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class HistoryList;
class Localizer;
class MainQueue;

struct CategoryEditingServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    const Localizer* texts = nullptr;
    // Applies an edit to the panel's settings group.
    std::function<void(std::function<void(PanelSettings&)>)> editSettings;
    ShowToast showToast;
};

class CategoryEditing {
public:
    static constexpr double kMinBarHeight = 240;
    static constexpr double kMaxBarHeight = 560;
    static constexpr double kMinListWidth = 260;
    static constexpr double kMaxListWidth = 520;

    CategoryEditing(PanelState& state, PanelPublisher& publisher, HistoryList& list,
                    const PanelRequests& requests, CategoryEditingServices services,
                    const Lifetime& lifetime);

    FilterCategory selectedCategory() const;
    std::vector<FilterCategory> visibleCategories() const;
    std::vector<FilterCategory> manualCategories() const;

    // Selects the category when the settings hold one with exactly that id.
    void selectCategory(const QString& id);
    // Writes the list unless it equals the current one.
    void setCategoryOrder(const std::vector<FilterCategory>& categories);
    // Hides or shows a category ("all" is never hidden); hiding the selected one selects "all".
    void setCategoryHidden(const QString& id, bool hidden);
    void toggleCategoryHidden(const QString& id);
    // Removes a deletable category; deleting the selected one selects "all".
    void deleteCategory(const QString& id);
    // Renames (a blank name keeps the old one) and sets symbol and tint: up to three settings
    // changes, one per field.
    void updateCategoryDefinition(const QString& id, const QString& name, const QString& symbol,
                                  const std::optional<QString>& tint);
    // Moves the categories at `from` in front of the one at `to` (the end when `to` is the count);
    // any position out of range: nothing.
    void moveCategories(const std::set<int>& from, int to);
    // Appends the category and selects its tab.
    void addCategory(const FilterCategory& category);
    // Replaces the category with the same id; an unknown id: nothing.
    void updateCategory(const FilterCategory& category);
    // Some built-in category is no longer in the list.
    bool hasMissingBuiltins() const;
    // Appends the missing built-ins at the end, in their default order.
    void restoreMissingBuiltins();
    // Switches between the window and the bars; leaving a bar remembers it.
    void setDisplayMode(PanelDisplayMode mode);
    PanelDisplayMode lastBarDisplayMode() const { return m_state.categories.lastBarDisplayMode; }
    // The name the category's tab shows in the interface language.
    QString localizedName(const FilterCategory& category) const;
    // A new manual category (a blank name takes the default name), added and selected.
    FilterCategory createManualCategory(const QString& name, const std::optional<QString>& tint,
                                        const QString& symbol);

    // The inline category field.
    void openCategoryCreatePrompt(std::vector<ClipID> pendingItemIDs);
    void requestEditCategory(const QString& id);
    // The field's typed text: edits the prompt's category, or creates one and files the prompt's
    // clips under it; the prompt closes.
    void commitCategoryPrompt(const QString& name, const QString& symbol, const std::optional<QString>& tint);
    // Closes the prompt without committing (the panel hid).
    void dismissCategoryPrompt();
    void setCategoryEditorFrame(const QRectF& frame) { m_state.categories.categoryEditorFrame = frame; }
    // Asks the open field to commit its text.
    void requestCategoryEditorCommit();

    // Files the clips under a manual category, or takes them out of any (no id). The toast says
    // which; a store failure shows an error toast instead and reloads the list.
    void moveItems(const std::vector<ClipID>& ids, const std::optional<QString>& categoryID);
    // A settings change step: reports created, changed and deleted manual categories.
    void notifyManualCategoryChanges(const std::vector<FilterCategory>& previous,
                                     const std::vector<FilterCategory>& current);
    // Set by the sync wiring around writing categories received from another computer.
    void setApplyingRemoteCategories(bool applying)
    {
        m_state.categories.applyingRemoteCategories = applying;
    }

    void setBarHeight(double height);
    void setListWidth(double width);
    void togglePreviewVisible();

private:
    void writeCategories(std::vector<FilterCategory> categories);
    void publishPrompt();

    PanelState& m_state;
    PanelPublisher& m_publisher;
    HistoryList& m_list;
    const PanelRequests& m_requests;
    CategoryEditingServices m_services;
    const Lifetime& m_lifetime;
};

} // namespace tulvo
