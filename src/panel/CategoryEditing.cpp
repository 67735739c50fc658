#include "panel/CategoryEditing.h"

#include "core/BackgroundExecutor.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "panel/CategoryOrder.h"
#include "panel/HistoryList.h"
#include "panel/OffMainThread.h"
#include "panel/PanelCategories.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace tulvo {

namespace {

const QString kAllID = FilterCategory::BuiltinID::all.toString();

std::optional<std::size_t> indexOf(const std::vector<FilterCategory>& categories, const QString& id)
{
    const auto found = std::ranges::find_if(categories, [&](const FilterCategory& c) { return c.id == id; });
    if (found == categories.end()) return std::nullopt;
    return static_cast<std::size_t>(found - categories.begin());
}

} // namespace

CategoryEditing::CategoryEditing(PanelState& state, PanelPublisher& publisher, HistoryList& list,
                                 const PanelRequests& requests, CategoryEditingServices services,
                                 const Lifetime& lifetime)
    : m_state(state), m_publisher(publisher), m_list(list), m_requests(requests),
      m_services(std::move(services)), m_lifetime(lifetime)
{
}

FilterCategory CategoryEditing::selectedCategory() const
{
    return PanelCategories::selectedCategory(m_list.settings().categories, m_state.list.selectedCategoryID);
}

std::vector<FilterCategory> CategoryEditing::visibleCategories() const
{
    return PanelCategories::visibleCategories(m_list.settings().categories);
}

std::vector<FilterCategory> CategoryEditing::manualCategories() const
{
    return PanelCategories::manualCategories(m_list.settings().categories);
}

void CategoryEditing::writeCategories(std::vector<FilterCategory> categories)
{
    m_services.editSettings([categories = std::move(categories)](PanelSettings& settings) mutable {
        settings.categories = std::move(categories);
    });
}

void CategoryEditing::selectCategory(const QString& id)
{
    if (indexOf(m_list.settings().categories, id)) m_list.setSelectedCategoryID(id);
}

void CategoryEditing::setCategoryOrder(const std::vector<FilterCategory>& categories)
{
    if (categories == m_list.settings().categories) return;
    writeCategories(categories);
}

void CategoryEditing::setCategoryHidden(const QString& id, bool hidden)
{
    std::vector<FilterCategory> categories = m_list.settings().categories;
    const auto index = indexOf(categories, id);
    if (!index) return;
    FilterCategory& category = categories[*index];
    if (!category.canHide() || category.isHidden == hidden) return;
    category.isHidden = hidden;
    writeCategories(std::move(categories));
    if (hidden && m_state.list.selectedCategoryID == id) m_list.setSelectedCategoryID(kAllID);
}

void CategoryEditing::toggleCategoryHidden(const QString& id)
{
    const auto& categories = m_list.settings().categories;
    if (const auto index = indexOf(categories, id)) setCategoryHidden(id, !categories[*index].isHidden);
}

void CategoryEditing::deleteCategory(const QString& id)
{
    std::vector<FilterCategory> categories = m_list.settings().categories;
    const auto index = indexOf(categories, id);
    if (!index || !categories[*index].canDelete()) return;
    std::erase_if(categories, [&](const FilterCategory& c) { return c.id == id; });
    writeCategories(std::move(categories));
    if (m_state.list.selectedCategoryID == id) m_list.setSelectedCategoryID(kAllID);
}

void CategoryEditing::updateCategoryDefinition(const QString& id, const QString& name, const QString& symbol,
                                               const std::optional<QString>& tint)
{
    if (!indexOf(m_list.settings().categories, id)) return;
    // One settings change per field, each on the list as the previous change left it.
    const auto change = [&](const std::function<void(FilterCategory&)>& edit) {
        std::vector<FilterCategory> categories = m_list.settings().categories;
        const auto index = indexOf(categories, id);
        if (!index) return;
        edit(categories[*index]);
        writeCategories(std::move(categories));
    };
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) change([&](FilterCategory& c) { c.name = trimmed; });
    change([&](FilterCategory& c) { c.symbol = symbol; });
    change([&](FilterCategory& c) { c.tint = tint; });
}

void CategoryEditing::moveCategories(const std::set<int>& from, int to)
{
    if (auto moved = CategoryOrder::movingOffsets(m_list.settings().categories, from, to))
        setCategoryOrder(*moved);
}

void CategoryEditing::addCategory(const FilterCategory& category)
{
    std::vector<FilterCategory> categories = m_list.settings().categories;
    categories.push_back(category);
    writeCategories(std::move(categories));
    m_list.setSelectedCategoryID(category.id);
}

void CategoryEditing::updateCategory(const FilterCategory& category)
{
    std::vector<FilterCategory> categories = m_list.settings().categories;
    const auto index = indexOf(categories, category.id);
    if (!index) return;
    categories[*index] = category;
    writeCategories(std::move(categories));
}

bool CategoryEditing::hasMissingBuiltins() const
{
    const auto& categories = m_list.settings().categories;
    return std::ranges::any_of(FilterCategory::builtinDefaults(), [&](const FilterCategory& builtin) {
        return !indexOf(categories, builtin.id);
    });
}

void CategoryEditing::restoreMissingBuiltins()
{
    std::vector<FilterCategory> categories = m_list.settings().categories;
    std::vector<FilterCategory> missing;
    for (const FilterCategory& builtin : FilterCategory::builtinDefaults())
        if (!indexOf(categories, builtin.id)) missing.push_back(builtin);
    if (missing.empty()) return;
    categories.insert(categories.end(), missing.begin(), missing.end());
    writeCategories(std::move(categories));
}

void CategoryEditing::setDisplayMode(PanelDisplayMode mode)
{
    if (mode == m_list.settings().panelDisplayMode) return;
    m_services.editSettings([mode](PanelSettings& settings) { settings.panelDisplayMode = mode; });
}

QString CategoryEditing::localizedName(const FilterCategory& category) const
{
    return PanelCategories::localizedName(category, m_services.texts);
}

FilterCategory CategoryEditing::createManualCategory(const QString& name, const std::optional<QString>& tint,
                                                     const QString& symbol)
{
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        trimmed = panelText(m_services.texts, QStringLiteral("category.manual.defaultName"));
    const FilterCategory category = FilterCategory::newManual(trimmed, symbol, tint);
    std::vector<FilterCategory> categories = m_list.settings().categories;
    categories.push_back(category);
    writeCategories(std::move(categories));
    selectCategory(category.id);
    return category;
}

void CategoryEditing::publishPrompt()
{
    m_publisher.publish(PanelTopic::categoryPrompt);
}

void CategoryEditing::openCategoryCreatePrompt(std::vector<ClipID> pendingItemIDs)
{
    m_state.categories.categoryCreatePrompt =
        CategoryCreatePrompt{QUuid::createUuid(), std::move(pendingItemIDs), {}};
    publishPrompt();
}

void CategoryEditing::requestEditCategory(const QString& id)
{
    if (!indexOf(m_list.settings().categories, id)) return;
    m_state.categories.categoryCreatePrompt = CategoryCreatePrompt{QUuid::createUuid(), {}, id};
    publishPrompt();
}

void CategoryEditing::commitCategoryPrompt(const QString& name, const QString& symbol,
                                           const std::optional<QString>& tint)
{
    const auto prompt = m_state.categories.categoryCreatePrompt;
    if (!prompt) return;
    const QString trimmed = name.trimmed();
    if (prompt->editingCategoryID) {
        updateCategoryDefinition(*prompt->editingCategoryID, trimmed, symbol, tint);
    } else {
        const FilterCategory created = createManualCategory(trimmed, tint, symbol);
        if (!prompt->pendingItemIDs.empty()) moveItems(prompt->pendingItemIDs, created.id);
    }
    dismissCategoryPrompt();
}

void CategoryEditing::dismissCategoryPrompt()
{
    if (!m_state.categories.categoryCreatePrompt) return;
    m_state.categories.categoryCreatePrompt.reset();
    publishPrompt();
}

void CategoryEditing::requestCategoryEditorCommit()
{
    ++m_state.categories.categoryEditorCommitToken;
    publishPrompt();
}

void CategoryEditing::moveItems(const std::vector<ClipID>& ids, const std::optional<QString>& categoryID)
{
    if (ids.empty()) return;
    std::optional<QString> name;
    if (categoryID) {
        for (const FilterCategory& category : manualCategories())
            if (category.id == *categoryID) {
                name = category.name;
                break;
            }
    }
    runOffMain<bool>(
        m_services, m_lifetime,
        [ids, categoryID](ClipStore& store) { return store.setManualCategory(ids, categoryID).has_value(); },
        [this, name](bool stored) {
            // Part of a failed move may have been written: the list shows what the store holds.
            if (!stored) m_list.restartObservation();
            if (!m_services.showToast) return;
            if (!stored)
                m_services.showToast(
                    panelText(m_services.texts, QStringLiteral("toast.couldNotMoveToCategory")));
            else if (name)
                m_services.showToast(
                    panelText(m_services.texts, QStringLiteral("toast.movedToCategory"), *name));
            else
                m_services.showToast(
                    panelText(m_services.texts, QStringLiteral("toast.removedFromCategory")));
        });
}

void CategoryEditing::notifyManualCategoryChanges(const std::vector<FilterCategory>& previous,
                                                  const std::vector<FilterCategory>& current)
{
    if (m_state.categories.applyingRemoteCategories) return;
    // One entry per id (the first), in the order of the previous list.
    std::vector<const FilterCategory*> previousManual;
    std::unordered_map<QString, const FilterCategory*> byID;
    for (const FilterCategory& category : previous)
        if (category.isManual() && byID.try_emplace(category.id, &category).second)
            previousManual.push_back(&category);

    std::vector<FilterCategory> upserted;
    for (const FilterCategory& category : current) {
        if (!category.isManual()) continue;
        const auto found = byID.find(category.id);
        if (found == byID.end() || found->second->name != category.name ||
            found->second->symbol != category.symbol || found->second->tint != category.tint)
            upserted.push_back(category);
    }
    std::vector<QString> deleted;
    for (const FilterCategory* category : previousManual) {
        const bool kept = std::ranges::any_of(
            current, [&](const FilterCategory& c) { return c.isManual() && c.id == category->id; });
        if (!kept) deleted.push_back(category->id);
    }

    if (!upserted.empty()) m_requests.categorySync->manualCategoriesUpserted(upserted);
    for (const QString& id : deleted) {
        // The clips stay in the history; the store only forgets their category.
        m_services.executor->post([store = m_services.store, id] { (void)store->clearManualCategory(id); });
        m_requests.categorySync->manualCategoryDeleted(id);
    }
}

void CategoryEditing::setBarHeight(double height)
{
    const double clamped = std::clamp(height, kMinBarHeight, kMaxBarHeight);
    if (clamped == m_list.settings().barHeight) return;
    m_services.editSettings([clamped](PanelSettings& settings) { settings.barHeight = clamped; });
}

void CategoryEditing::setListWidth(double width)
{
    const double clamped = std::clamp(width, kMinListWidth, kMaxListWidth);
    m_services.editSettings([clamped](PanelSettings& settings) { settings.listWidth = clamped; });
}

void CategoryEditing::togglePreviewVisible()
{
    m_services.editSettings(
        [](PanelSettings& settings) { settings.previewVisible = !settings.previewVisible; });
}

} // namespace tulvo
