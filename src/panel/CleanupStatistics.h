#pragma once

// What takes space in the history, for the cleanup sheet and the categories settings: the number
// and size of the clips of each category, clearing a category, and the largest clips with the
// one-line titles the list of them shows.
//
// For a category the statistics and the clearing use its rule, except for "all", which stands for
// every clip whatever its rule says.
//
// Main thread; the store calls run on the background executor. Writes nothing of the panel's
// state: a cleared category reaches the list through the store's observation.

#include "core/CategoryRule.h"
#include "core/ClipItem.h"
#include "core/FilterCategory.h"
#include "core/Lifetime.h"
#include "panel/PanelTexts.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class HistoryList;
class Localizer;
class MainQueue;

// One row of the per-category statistics.
struct CategoryCleanupEntry {
    FilterCategory category;
    std::int64_t count = 0;
    std::int64_t byteSize = 0;

    bool operator==(const CategoryCleanupEntry&) const = default;
};

// One row of the largest clips.
struct LargeClipEntry {
    ClipItem item;
    QString title;

    bool operator==(const LargeClipEntry&) const = default;
};

struct CleanupStatisticsServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    const Localizer* texts = nullptr;
    ShowToast showToast;
};

class CleanupStatistics {
public:
    // `categories` gives the settings' category list at the time of a call.
    CleanupStatistics(std::function<std::vector<FilterCategory>()> categories, HistoryList& list,
                      CleanupStatisticsServices services, const Lifetime& lifetime);

    // One entry per category of the settings, hidden ones included, in their order; a category
    // whose statistics fail counts 0 clips of 0 bytes.
    void categoryCleanupStats(std::function<void(std::vector<CategoryCleanupEntry>)> done);
    // Deletes the category's clips (optionally keeping snippets). The toast says whether it
    // worked; after a failure the list is reloaded. `done` runs on the main thread afterwards.
    void clearCategory(const FilterCategory& category, bool keepingSnippets, std::function<void()> done = {});
    // The largest clips the rule selects (every clip without one), largest first; a failure gives
    // none.
    void largestClips(int limit, const std::optional<CategoryRule>& category,
                      std::function<void(std::vector<LargeClipEntry>)> done);

    // The rule a category stands for here.
    static std::optional<CategoryRule> cleanupRule(const FilterCategory& category);
    // The one-line title of a clip in the largest-clips list.
    static QString largeClipTitle(const ClipItem& clip, const Localizer* texts);

private:
    std::function<std::vector<FilterCategory>()> m_categories;
    HistoryList& m_list;
    CleanupStatisticsServices m_services;
    const Lifetime& m_lifetime;
};

} // namespace tulvo
