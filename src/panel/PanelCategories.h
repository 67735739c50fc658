#pragma once

// The category tabs as the panel derives them from the settings' category list. Pure functions.

#include "core/ClipKind.h"
#include "core/FilterCategory.h"

#include <QString>
#include <QStringView>

namespace tulvo {
class Localizer;
}

#include <vector>

namespace tulvo::PanelCategories {

// The category with that id; else "all"; else the first of the list; else the first built-in.
FilterCategory selectedCategory(const std::vector<FilterCategory>& categories, QStringView id);
// The categories that are not hidden, in list order.
std::vector<FilterCategory> visibleCategories(const std::vector<FilterCategory>& categories);
// The manual categories, in list order.
std::vector<FilterCategory> manualCategories(const std::vector<FilterCategory>& categories);
// The localization key of the kind's label ("kind.text", ...).
QString clipKindLabelKey(ClipKind kind);
// The name a tab shows: a built-in category the user has not renamed follows the interface language
// (through `texts`; without it, the key); every other category shows its own name.
QString localizedName(const FilterCategory& category, const Localizer* texts);

} // namespace tulvo::PanelCategories
