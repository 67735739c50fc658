#include "panelview/ClipRowRules.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace tulvo::cliprow {
namespace {

TEST(ClipRowHint, EnterOnTheSelectedRowCtrlDigitsOnTheFirstNine)
{
    const QString enter = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
    const std::vector<std::tuple<bool, int, QString>> table{
        {true, 1, enter},
        {true, 42, enter},
        {false, 1, QStringLiteral("Ctrl+1")},
        {false, 9, QStringLiteral("Ctrl+9")},
        {false, 10, QString()},
        {false, 0, QString()},
    };
    for (const auto& [selected, shortcut, hint] : table)
        EXPECT_EQ(shortcutHint(selected, shortcut), hint) << selected << " " << shortcut;
    EXPECT_EQ(enter, QStringLiteral("Enter"));
}

TEST(ClipRowTitleRoom, ReservedWidths)
{
    const std::vector<std::tuple<const char*, TitleRoom, double>> table{
        {"plain clip", {false, false, false, false, 340}, 230},
        {"snippet", {true, false, false, false, 340}, 213},
        {"snippet with a chip and the grip", {true, false, true, true, 340}, 340 - 127 - 22 - 100},
        {"chip without the grip", {false, false, false, true, 340}, 340 - 110 - 100},
        {"editing the abbreviation, snippet with grip", {true, true, true, true, 340}, 340 - 275},
        {"editing the abbreviation, plain with grip", {false, true, true, false, 340}, 340 - 258},
        {"editing the abbreviation, snippet", {true, true, false, false, 340}, 340 - 253},
        {"editing the abbreviation, plain", {false, true, false, false, 340}, 340 - 236},
        {"a narrow column still leaves 40", {false, false, false, false, 100}, 40},
    };
    for (const auto& [name, room, expected] : table)
        EXPECT_DOUBLE_EQ(titleAvailableWidth(room), expected) << name;
}

TEST(ClipRowBackground, SelectedHoveredOrClear)
{
    EXPECT_EQ(rowBackground(true, true, true), Background::selected);
    EXPECT_EQ(rowBackground(false, true, false), Background::hovered);
    EXPECT_EQ(rowBackground(false, true, true), Background::clear) << "the selection bar lies over the row";
    EXPECT_EQ(rowBackground(false, false, false), Background::clear);
}

TEST(ClipRowBadge, SidePaddingFromTwoDigits)
{
    EXPECT_EQ(badgeSidePadding(9, 18), 0);
    EXPECT_DOUBLE_EQ(badgeSidePadding(10, 18), 0.28 * 18);
}

// Every character is 7 points wide.
double monospace(const QString& text)
{
    return 7.0 * static_cast<double>(text.size());
}

TEST(ClipRowTitle, LongLeadBeforeAMatchIsCut)
{
    const QString lead = QString(60, u'a') + u' ';
    const QString source = lead + QStringLiteral("needle and the rest");
    const double width = 230;
    const QString shown = titleSourceKeepingMatchVisible(source, QStringLiteral("needle"), width, monospace);
    ASSERT_TRUE(shown.startsWith(QStringLiteral("\u2026")));
    const qsizetype match = shown.indexOf(QStringLiteral("needle"));
    // At most min(0.3 × 230, 60) = 60 points, so 8 characters of 7 points, between ellipsis and match.
    EXPECT_EQ(match - 1, 8);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("needle and the rest")));
}

TEST(ClipRowTitle, ShortLeadOrNoMatchKeepsTheStart)
{
    const QString source = QStringLiteral("short needle");
    EXPECT_EQ(titleSourceKeepingMatchVisible(source, QStringLiteral("needle"), 230, monospace), source);
    const QString longText = QString(80, u'b');
    EXPECT_EQ(titleSourceKeepingMatchVisible(longText, QStringLiteral("zzz"), 230, monospace), longText);
    EXPECT_EQ(titleSourceKeepingMatchVisible(longText, QString(), 230, monospace), longText);
}

TEST(ClipRowTitle, NarrowWidthCutsAnyLead)
{
    // Width 20: the lead is cut whenever it is wider than 0; the lead-in is 6 points, less than one
    // character, so the text starts at the match.
    const QString shown =
        titleSourceKeepingMatchVisible(QStringLiteral("ab needle"), QStringLiteral("needle"), 20, monospace);
    EXPECT_EQ(shown, QStringLiteral("\u2026needle"));
}

} // namespace
} // namespace tulvo::cliprow
