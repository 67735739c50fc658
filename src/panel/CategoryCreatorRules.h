#pragma once

// The choices of the inline category editor and of the category menu's picker: the palette of tab
// colours and the list of tab symbols, both in cycling order, and how a new category's colour and
// symbol are chosen. Pure functions.

#include "core/FilterCategory.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo::CategoryCreatorRules {

inline constexpr std::array<QStringView, 8> kPalette{
    u"#F04A55", u"#FF9F0A", u"#FFD60A", u"#32D74B", u"#2F7BFF", u"#BF5AF2", u"#FF375F", u"#8E8E93",
};
inline constexpr std::array<QStringView, 12> kIcons{
    u"folder", u"tag",        u"star",      u"heart", u"bookmark",  u"flag",
    u"tray",   u"archivebox", u"briefcase", u"book",  u"lightbulb", u"paperclip",
};

// The first palette colour no category uses (compared without case); the first one when all are.
QString firstUnusedTint(const std::vector<FilterCategory>& categories);
// The symbols no category uses, in list order; all twelve when every one is used.
std::vector<QString> unusedIcons(const std::vector<FilterCategory>& categories);
// One of unusedIcons, chosen by `pick` (given the count, answers an index below it).
QString pickIcon(const std::vector<FilterCategory>& categories, const std::function<int(int)>& pick);
// The palette colour after `tint` (without case), wrapping; the first one for none or a stranger.
QString nextTint(const std::optional<QString>& tint);
// The symbol after `symbol`, wrapping; "folder" for a symbol not in the list.
QString nextIcon(const QString& symbol);
// Whether `tint` is the palette entry `entry`, ignoring case.
bool sameTint(const std::optional<QString>& tint, QStringView entry);

// The name an edit stores: the trimmed text, except that an unchanged shown name keeps the stored
// one (so a built-in's translated name never replaces its key name).
QString editedName(const QString& trimmed, const std::optional<FilterCategory>& category,
                   const QString& shownName);

} // namespace tulvo::CategoryCreatorRules
