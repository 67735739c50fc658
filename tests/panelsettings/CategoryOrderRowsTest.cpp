#include "panelsettings/CategoryOrderRows.h"

#include "core/ByteCount.h"
#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace order_rows_test {

FilterCategory builtin(QStringView id)
{
    return *FilterCategory::builtinDefault(id);
}

FilterCategory custom(CategoryKind kind, bool hidden = false)
{
    FilterCategory category =
        kind == CategoryKind::manual
            ? FilterCategory::newManual(QStringLiteral("Work"), QStringLiteral("folder"), {})
            : FilterCategory::newCustom(QStringLiteral("Code"), QStringLiteral("curlybraces"), {},
                                        CategoryRule::matchAll());
    category.isHidden = hidden;
    return category;
}

} // namespace order_rows_test

using namespace order_rows_test;
using Ink = CategoryRowSlot::Ink;

void PrintTo(const CategoryRowSlot& slot, std::ostream* out)
{
    *out << slot.symbol.toStdString() << " ink " << int(slot.ink) << " tip '" << slot.tooltipKey.toStdString()
         << "' clickable " << slot.clickable << " drawn " << slot.drawn;
}

TEST(CategoryOrderRows, ActionSlotsFollowWhatTheCategoryAllows)
{
    const CategoryRowSlot edit{QStringLiteral("pencil"), Ink::label, QStringLiteral("categories.edit"), true,
                               true};
    const CategoryRowSlot deletable{QStringLiteral("trash"), Ink::secondary,
                                    QStringLiteral("categories.delete"), true, true};
    const CategoryRowSlot emptyDelete{QStringLiteral("trash"), Ink::secondary, QString(), false, false};
    const CategoryRowSlot hide{QStringLiteral("eye"), Ink::accent, QStringLiteral("categories.hideFromPanel"),
                               true, true};
    const CategoryRowSlot show{QStringLiteral("eye.slash"), Ink::secondary,
                               QStringLiteral("categories.showInPanel"), true, true};
    const CategoryRowSlot alwaysShown{QStringLiteral("eye"), Ink::quaternary,
                                      QStringLiteral("categories.alwaysShown"), false, true};
    struct Case {
        const char* name;
        FilterCategory category;
        std::array<CategoryRowSlot, 3> slots;
    };
    FilterCategory shownToday = builtin(FilterCategory::BuiltinID::today);
    shownToday.isHidden = false;
    FilterCategory hiddenToday = shownToday;
    hiddenToday.isHidden = true;
    const Case cases[] = {
        {"all", builtin(FilterCategory::BuiltinID::all), {alwaysShown, edit, emptyDelete}},
        {"snippets", builtin(FilterCategory::BuiltinID::snippets), {hide, edit, emptyDelete}},
        {"today", shownToday, {hide, edit, deletable}},
        {"hidden today", hiddenToday, {show, edit, deletable}},
        {"smart", custom(CategoryKind::smart), {hide, edit, deletable}},
        {"hidden manual", custom(CategoryKind::manual, true), {show, edit, deletable}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(categoryRowSlots(c.category), c.slots) << c.name;
}

TEST(CategoryOrderRows, TypeAndStatisticsTexts)
{
    const auto texts = testing::shippedLocalization();
    EXPECT_EQ(categoryTypeText(builtin(FilterCategory::BuiltinID::all), *texts), QStringLiteral("\u2014"));
    EXPECT_EQ(categoryTypeText(builtin(FilterCategory::BuiltinID::snippets), *texts),
              texts->string(QStringLiteral("tab.snippets")));
    EXPECT_EQ(categoryTypeText(custom(CategoryKind::manual), *texts),
              texts->string(QStringLiteral("categories.type.manual")));
    EXPECT_EQ(categoryTypeText(custom(CategoryKind::smart), *texts),
              texts->string(QStringLiteral("categories.type.auto")));
    EXPECT_EQ(categoryTypeText(builtin(FilterCategory::BuiltinID::image), *texts),
              texts->string(QStringLiteral("categories.type.auto")));
    EXPECT_NE(texts->string(QStringLiteral("categories.type.auto")), QStringLiteral("categories.type.auto"));

    EXPECT_EQ(categoryCountText(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(categorySizeText(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(categoryCountText(ClipStoreStats{0, 0}), QStringLiteral("0"));
    EXPECT_EQ(categorySizeText(ClipStoreStats{0, 0}), ByteCount::format(0));
    // No digit grouping.
    EXPECT_EQ(categoryCountText(ClipStoreStats{1234567, 5}), QStringLiteral("1234567"));
    EXPECT_EQ(categorySizeText(ClipStoreStats{3, 2'500'000}), ByteCount::format(2'500'000));
}

TEST(CategoryOrderRows, ColumnsStandFromTheTrailingEdgeAndOnlyTheNameNarrows)
{
    const CategoryRowLayout wide = categoryRowLayout(QRectF(0, 0, 700, 32));
    const CategoryRowLayout narrow = categoryRowLayout(QRectF(0, 0, 500, 32));
    EXPECT_EQ(wide.actions, QRectF(700 - 12 - 92, 0, 92, 32));
    EXPECT_EQ(wide.size, QRectF(wide.actions.left() - 10 - 84, 0, 84, 32));
    EXPECT_EQ(wide.count, QRectF(wide.size.left() - 10 - 54, 0, 54, 32));
    EXPECT_EQ(wide.type, QRectF(wide.count.left() - 10 - 56, 0, 56, 32));
    EXPECT_EQ(wide.handle, QRectF(12, 0, 12, 32));
    EXPECT_EQ(wide.name.left(), 12 + 12 + 10);
    EXPECT_EQ(wide.name.right(), wide.type.left() - 10 - 8 - 10);
    // 200 points less: the fixed columns move, the name gives up the width.
    EXPECT_EQ(narrow.type.width(), wide.type.width());
    EXPECT_EQ(narrow.actions.left(), wide.actions.left() - 200);
    EXPECT_EQ(narrow.name.left(), wide.name.left());
    EXPECT_EQ(narrow.name.width(), wide.name.width() - 200);
    // Too narrow for any name: the name has no width, never a negative one.
    EXPECT_EQ(categoryRowLayout(QRectF(0, 0, 300, 32)).name.width(), 0);
    // Three 22-point slots, 10 apart, at the trailing end of the actions column, centred vertically.
    EXPECT_EQ(wide.slots[2], QRectF(wide.actions.right() - 22, 5, 22, 22));
    EXPECT_EQ(wide.slots[1].right(), wide.slots[2].left() - 10);
    EXPECT_EQ(wide.slots[0].right(), wide.slots[1].left() - 10);
    EXPECT_GE(wide.slots[0].left(), wide.actions.left());
    // A row further down keeps the same columns.
    EXPECT_EQ(categoryRowLayout(QRectF(0, 64, 700, 32)).size, wide.size.translated(0, 64));
}

} // namespace tulvo
