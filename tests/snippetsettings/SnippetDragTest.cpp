#include "snippetsettings/SnippetDrag.h"
#include "panel/SnippetFolderLayout.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace tulvo {

namespace snippet_drag_test {

struct ParseCase {
    const char* text;
    std::optional<std::int64_t> expected;
};

std::vector<SnippetFolder> folders(std::initializer_list<const char*> ids)
{
    std::vector<SnippetFolder> made;
    for (const char* id : ids)
        made.push_back({QString::fromLatin1(id), QString::fromLatin1(id)});
    return made;
}

QString order(const std::vector<SnippetFolder>& list)
{
    QString joined;
    for (const SnippetFolder& folder : list)
        joined += folder.id;
    return joined;
}

// The list after the dragged folder enters the hovered one, as the column asks the library.
std::vector<SnippetFolder> hovered(const std::vector<SnippetFolder>& list, const char* dragged,
                                   const char* over)
{
    const auto move =
        SnippetDrag::folderReorder(list, QString::fromLatin1(dragged), QString::fromLatin1(over));
    if (!move) return list;
    return movedElements(list, {move->first}, move->second);
}

} // namespace snippet_drag_test

namespace sdt = snippet_drag_test;

TEST(SnippetDragTest, ReadsOnlyWholeSigned64BitDecimals)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const sdt::ParseCase cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-7", -7},
        {"0", 0},
        {"007", 7},
        {"9223372036854775807", max},
        {"-9223372036854775808", min},
        {"+9223372036854775807", max},
        // Beyond the range, either way.
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        // Spaces anywhere.
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"4 2", std::nullopt},
        {"42\n", std::nullopt},
        // Nothing, or a sign alone.
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        // Not decimal digits.
        {"0x10", std::nullopt},
        {"4a", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"\xd9\xa4\xd9\xa2", std::nullopt}, // Arabic-Indic four two
        {"\xff", std::nullopt},
    };
    for (const sdt::ParseCase& c : cases)
        EXPECT_EQ(SnippetDrag::parseSnippetID(QByteArrayView(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(SnippetDragTest, WritesThePlainDecimalThatReadsBack)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {42, "42"},
        {-42, "-42"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& [id, text] : cases) {
        EXPECT_EQ(SnippetDrag::encodeSnippetID(id), QByteArray(text));
        EXPECT_EQ(SnippetDrag::parseSnippetID(SnippetDrag::encodeSnippetID(id)), id);

        const std::unique_ptr<QMimeData> data(SnippetDrag::snippetMimeData(id));
        EXPECT_EQ(data->formats(), QStringList{QStringLiteral("app.tulvo.snippet-id")});
        EXPECT_EQ(SnippetDrag::snippetIDs(*data), std::vector<std::int64_t>{id});
        EXPECT_FALSE(SnippetDrag::isFolderDrag(*data));
    }
}

TEST(SnippetDragTest, DroppedDataGivesItsIDOrNothing)
{
    const auto idsOf = [](const QString& type, const QByteArray& bytes) {
        QMimeData data;
        data.setData(type, bytes);
        return SnippetDrag::snippetIDs(data);
    };
    const QString snippetType = QStringLiteral("app.tulvo.snippet-id");
    EXPECT_EQ(idsOf(snippetType, "17"), std::vector<std::int64_t>{17});
    EXPECT_EQ(idsOf(snippetType, "+42"), std::vector<std::int64_t>{42});
    EXPECT_TRUE(idsOf(snippetType, "1 7").empty());
    EXPECT_TRUE(idsOf(snippetType, "").empty());
    // The id under another type is not a snippet drag.
    EXPECT_TRUE(idsOf(QStringLiteral("text/plain"), "17").empty());
    EXPECT_TRUE(idsOf(QStringLiteral("app.tulvo.snippet-folder-id"), "17").empty());
}

TEST(SnippetDragTest, FolderDragCarriesTheIDAsUTF8AndIsKnownByItsType)
{
    const QString id = QStringLiteral("Käse-\u4e2d");
    const std::unique_ptr<QMimeData> data(SnippetDrag::folderMimeData(id));
    EXPECT_EQ(data->data(QStringLiteral("app.tulvo.snippet-folder-id")), id.toUtf8());
    EXPECT_TRUE(SnippetDrag::isFolderDrag(*data));
    EXPECT_TRUE(SnippetDrag::snippetIDs(*data).empty());
}

TEST(SnippetDragTest, TheDraggedFolderLandsOnTheHoveredFoldersPlace)
{
    const auto abcd = sdt::folders({"A", "B", "C", "D"});
    // Down: after the hovered one.
    const auto afterA = sdt::hovered(abcd, "A", "C");
    EXPECT_EQ(sdt::order(afterA), QStringLiteral("BCAD"));
    // Up: before it.
    EXPECT_EQ(sdt::order(sdt::hovered(afterA, "D", "B")), QStringLiteral("DBCA"));
    EXPECT_EQ(sdt::order(sdt::hovered(abcd, "C", "A")), QStringLiteral("CABD"));
    EXPECT_EQ(sdt::order(sdt::hovered(abcd, "A", "B")), QStringLiteral("BACD"));
    EXPECT_EQ(sdt::order(sdt::hovered(abcd, "D", "C")), QStringLiteral("ABDC"));

    // Over itself, or with a folder no longer listed: nothing moves.
    EXPECT_EQ(SnippetDrag::folderReorder(abcd, QStringLiteral("B"), QStringLiteral("B")), std::nullopt);
    EXPECT_EQ(SnippetDrag::folderReorder(abcd, QStringLiteral("X"), QStringLiteral("B")), std::nullopt);
    EXPECT_EQ(SnippetDrag::folderReorder(abcd, QStringLiteral("B"), QStringLiteral("X")), std::nullopt);
}

TEST(SnippetDragTest, ADropFromTheSelectionTakesTheWholeSelection)
{
    struct Case {
        std::vector<std::int64_t> dropped;
        QSet<std::int64_t> selection;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {{2}, {1, 2, 3}, {1, 2, 3}},
        // Not selected: the dragged snippet alone.
        {{5}, {1, 2}, {5}},
        {{5}, {}, {5}},
        // Duplicates on the drag stay when nothing is selected.
        {{5, 5}, {}, {5, 5}},
        {{}, {1}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> moved = SnippetDrag::idsToMove(c.dropped, c.selection);
        std::ranges::sort(moved);
        EXPECT_EQ(moved, c.expected);
    }
}

} // namespace tulvo
