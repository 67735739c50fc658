#include "core/SnippetFolder.h"
#include "fakes/InMemoryClipStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tulvo {
namespace {

using Operation = InMemoryClipStore::Operation;

SnippetFolder folder(const char* id, const char* name, std::int64_t sortOrder)
{
    return SnippetFolder{QString::fromUtf8(id), QString::fromUtf8(name), sortOrder, 1700000000.5};
}

TEST(SnippetFolder, NormalizedNameTrimsTheEndsOnly)
{
    const struct {
        const char16_t* name;
        std::optional<QString> expected;
    } cases[] = {
        {u" Work \n", QStringLiteral("Work")},
        {u"My  Notes", QStringLiteral("My  Notes")},
        {u"\u3000Caf\u00e9\u2029", QStringLiteral("Caf\u00e9")},
        {u"work", QStringLiteral("work")},
        {u"   ", std::nullopt},
        {u"", std::nullopt},
        {u"\t", std::nullopt},
        {u"\u0085\u00a0\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_EQ(SnippetFolder::normalizedName(QString::fromUtf16(c.name)), c.expected);
    }
}

TEST(SnippetFolder, JsonKeepsTheKeyOrderAndRoundTrips)
{
    const SnippetFolder original = folder("F1", "Work", 3);
    const nlohmann::ordered_json encoded = original.toJson();
    EXPECT_EQ(encoded.dump(), R"({"id":"F1","name":"Work","sortOrder":3,"updatedAt":1700000000.5})");
    EXPECT_EQ(SnippetFolder::fromJson(nlohmann::json::parse(encoded.dump())), original);

    const auto missing =
        SnippetFolder::fromJson(nlohmann::json::parse(R"({"id":"F1","name":"Work","sortOrder":3})"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, DecodingError::Kind::keyNotFound);
}

class SnippetFolderNameResolverTest : public ::testing::Test {
protected:
    // Creation is the only store call a resolver may make.
    void TearDown() override
    {
        for (const InMemoryClipStore::Call& call : store.calls())
            EXPECT_EQ(call.operation, Operation::createSnippetFolder);
    }

    InMemoryClipStore store;
};

TEST_F(SnippetFolderNameResolverTest, SharedNamesResolveToTheFirstBySortOrder)
{
    SnippetFolderNameResolver bySortOrder({folder("a", "Work", 1), folder("b", "Work", 0)});
    EXPECT_EQ(bySortOrder.folderID(QStringLiteral("Work"), store), QStringLiteral("b"));

    SnippetFolderNameResolver byListOrder({folder("a", "Work", 0), folder("b", "Work", 0)});
    EXPECT_EQ(byListOrder.folderID(QStringLiteral(" Work \n"), store), QStringLiteral("a"));
    EXPECT_TRUE(store.calls().empty());
}

TEST_F(SnippetFolderNameResolverTest, AbsentAndBlankNamesCreateNothing)
{
    SnippetFolderNameResolver resolver({folder("a", "Work", 0)});
    EXPECT_EQ(resolver.folderID(std::nullopt, store), std::nullopt);
    EXPECT_EQ(resolver.folderID(QStringLiteral("  \t"), store), std::nullopt);
    EXPECT_TRUE(store.calls().empty());
}

TEST_F(SnippetFolderNameResolverTest, AMissingNameIsCreatedOnceWithTheNormalizedName)
{
    SnippetFolderNameResolver resolver({folder("a", "Work", 0)});
    // Matching is exact: case counts.
    const std::optional<QString> made = resolver.folderID(QStringLiteral(" work "), store);
    ASSERT_TRUE(made.has_value());
    EXPECT_NE(made, QStringLiteral("a"));
    EXPECT_EQ(resolver.folderID(QStringLiteral("work"), store), made);
    EXPECT_EQ(resolver.idsByName().value(QStringLiteral("work")), made);

    EXPECT_EQ(store.calls(), std::vector<InMemoryClipStore::Call>(
                                 {{Operation::createSnippetFolder, {}, QStringLiteral("work")}}));
    const auto stored = store.snippetFolders();
    store.clearCalls(); // the test's own read
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().id, made);
    EXPECT_EQ(stored->front().name, QStringLiteral("work"));
}

TEST_F(SnippetFolderNameResolverTest, AFailedCreationReturnsNothingAndIsTriedAgain)
{
    SnippetFolderNameResolver resolver({});
    store.failNext(Operation::createSnippetFolder, 1,
                   StoreFailure::database(5, QStringLiteral("database is locked")));
    EXPECT_EQ(resolver.folderID(QStringLiteral("New"), store), std::nullopt);
    EXPECT_FALSE(resolver.idsByName().contains(QStringLiteral("New")));

    const std::optional<QString> made = resolver.folderID(QStringLiteral("New"), store);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(resolver.idsByName().value(QStringLiteral("New")), made);
    const InMemoryClipStore::Call create{Operation::createSnippetFolder, {}, QStringLiteral("New")};
    EXPECT_EQ(store.calls(Operation::createSnippetFolder),
              std::vector<InMemoryClipStore::Call>({create, create}));
}

} // namespace
} // namespace tulvo
