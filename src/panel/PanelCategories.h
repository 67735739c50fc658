#pragma once

// The category tabs as the panel derives them from the settings' category list. Pure functions.

#include "core/FilterCategory.h"

#include <QStringView>

#include <vector>

namespace tulvo::PanelCategories {

// The category with that id; else "all"; else the first of the list; else the first built-in.
FilterCategory selectedCategory(const std::vector<FilterCategory>& categories, QStringView id);
// The categories that are not hidden, in list order.
std::vector<FilterCategory> visibleCategories(const std::vector<FilterCategory>& categories);

} // namespace tulvo::PanelCategories
