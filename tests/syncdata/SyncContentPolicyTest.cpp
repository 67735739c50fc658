#include "syncdata/SyncContentPolicy.h"

#include <gtest/gtest.h>

namespace tulvo {

// Every device must agree on these numbers: a device that packed more would send records others cut.
TEST(SyncContentPolicyTest, BudgetsAreDecimalBytes)
{
    EXPECT_EQ(SyncContentPolicy::repsBudgetBytes, 600'000);
    EXPECT_EQ(SyncContentPolicy::thumbBudgetBytes, 600'000);
    EXPECT_EQ(SyncContentPolicy::defaultAssetThresholdBytes, 20 * 1024 * 1024);
}

TEST(SyncContentPolicyTest, OnlyTextLikeKindsPackTheirRepresentations)
{
    const struct {
        QStringView kind;
        bool packs;
    } cases[] = {
        {u"text", true},  {u"richText", true}, {u"html", true},     {u"link", true},
        {u"color", true}, {u"image", false},   {u"fileURL", false}, {u"other", false},
        {u"Text", false}, {u"", false},        {u"text ", false},   {u"richtext", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SyncContentPolicy::packsReps(c.kind), c.packs) << c.kind.toString().toStdString();
}

} // namespace tulvo
