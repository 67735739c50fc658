#include "panel/SnippetFolderLayout.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tulvo {
namespace {

ClipItem snippet(std::int64_t id, std::optional<QString> folder = std::nullopt)
{
    ClipItem clip;
    clip.id = id;
    clip.isSnippet = true;
    clip.snippetFolderID = std::move(folder);
    return clip;
}

std::vector<std::int64_t> ids(const std::vector<ClipItem>& clips)
{
    std::vector<std::int64_t> result;
    for (const ClipItem& clip : clips)
        result.push_back(clip.id);
    return result;
}

const QString F = QStringLiteral("F");
const QString G = QStringLiteral("G");
const QString gone = QStringLiteral("gone");

// 1 in F, 2 in no folder, 3 in F, 4 in G, 5 in a folder that no longer exists, 6 in F.
std::vector<ClipItem> library()
{
    return {snippet(1, F), snippet(2), snippet(3, F), snippet(4, G), snippet(5, gone), snippet(6, F)};
}

TEST(SnippetFolderLayoutTest, AFilterShowsItsSnippetsInLibraryOrder)
{
    const QSet<QString> known{F, G};
    EXPECT_EQ(ids(SnippetFolderLayout::items(library(), SnippetFolderFilter::all(), known)),
              (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ids(SnippetFolderLayout::items(library(), SnippetFolderFilter::ungrouped(), known)),
              (std::vector<std::int64_t>{2, 5}))
        << "a snippet filed in a folder that is gone counts as ungrouped";
    EXPECT_EQ(ids(SnippetFolderLayout::items(library(), SnippetFolderFilter::folder(F), known)),
              (std::vector<std::int64_t>{1, 3, 6}));
    EXPECT_TRUE(SnippetFolderLayout::items(library(), SnippetFolderFilter::folder(gone), known).empty())
        << "a folder that is gone shows nothing";
    // Right after F is deleted (before the store has cleared the snippets' folder) its snippets are
    // ungrouped.
    EXPECT_EQ(ids(SnippetFolderLayout::items(library(), SnippetFolderFilter::ungrouped(), {G})),
              (std::vector<std::int64_t>{1, 2, 3, 5, 6}));
}

TEST(SnippetFolderLayoutTest, MovingElementsInsertsThemInFrontOfTheDestination)
{
    const std::vector<char> abcd{'A', 'B', 'C', 'D'};
    EXPECT_EQ(movedElements(abcd, {0}, 3), (std::vector<char>{'B', 'C', 'A', 'D'}));
    EXPECT_EQ(movedElements(abcd, {3}, 0), (std::vector<char>{'D', 'A', 'B', 'C'}));
    EXPECT_EQ(movedElements(abcd, {1, 2}, 4), (std::vector<char>{'A', 'D', 'B', 'C'}));
    EXPECT_EQ(movedElements(abcd, {1}, 1), abcd);
    EXPECT_EQ(movedElements(abcd, {0, 3}, 2), (std::vector<char>{'B', 'A', 'D', 'C'}));
}

TEST(SnippetFolderLayoutTest, ReorderingInsideAFilterRefillsOnlyTheShownSlots)
{
    const QSet<QString> known{F, G};
    struct Case {
        const char* name;
        SnippetFolderFilter filter;
        std::set<int> from;
        int to;
        std::optional<std::vector<std::int64_t>> expected;
    };
    const std::vector<Case> cases = {
        {"last of F to the front", SnippetFolderFilter::folder(F), {2}, 0, {{6, 2, 1, 4, 5, 3}}},
        {"first of F to the end", SnippetFolderFilter::folder(F), {0}, 3, {{3, 2, 6, 4, 5, 1}}},
        {"ungrouped never moves a filed snippet",
         SnippetFolderFilter::ungrouped(),
         {1},
         0,
         {{1, 5, 3, 4, 2, 6}}},
        {"all moves across folders", SnippetFolderFilter::all(), {0}, 6, {{2, 3, 4, 5, 6, 1}}},
        {"source equal to the count", SnippetFolderFilter::folder(F), {3}, 0, std::nullopt},
        {"negative source", SnippetFolderFilter::folder(F), {-1}, 0, std::nullopt},
        {"negative destination", SnippetFolderFilter::folder(F), {0}, -1, std::nullopt},
        {"destination past the count", SnippetFolderFilter::folder(F), {0}, 4, std::nullopt},
        {"same order again", SnippetFolderFilter::folder(F), {1}, 2, std::nullopt},
        {"unknown folder", SnippetFolderFilter::folder(gone), {0}, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnippetFolderLayout::reorder(library(), c.filter, known, c.from, c.to), c.expected)
            << c.name;

    // The example of a, b, c, d with a, c, d in F.
    const std::vector<ClipItem> small{snippet(1, F), snippet(2), snippet(3, F), snippet(4, F)};
    EXPECT_EQ(SnippetFolderLayout::reorder(small, SnippetFolderFilter::folder(F), {F}, {2}, 0),
              (std::vector<std::int64_t>{4, 2, 1, 3}));
}

TEST(SnippetFolderLayoutTest, FiltersCompareAndHashByKindAndFolder)
{
    EXPECT_EQ(SnippetFolderFilter::folder(F), SnippetFolderFilter::folder(F));
    EXPECT_NE(SnippetFolderFilter::folder(F), SnippetFolderFilter::folder(G));
    EXPECT_NE(SnippetFolderFilter::all(), SnippetFolderFilter::ungrouped());
    const std::unordered_set<SnippetFolderFilter> set{
        SnippetFolderFilter::all(), SnippetFolderFilter::ungrouped(), SnippetFolderFilter::folder(F),
        SnippetFolderFilter::folder(F)};
    EXPECT_EQ(set.size(), 3u);
}

} // namespace
} // namespace tulvo
