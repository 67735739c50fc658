#include "pastequeue/PasteQueueItemProvider.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

using namespace tulvo;

class PasteQueueItemProviderTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    FakePasteboard pasteboard;

    std::unique_ptr<PasteQueueItemProvider> provide(PasteQueueItemProvider::Plan plan, int& reads)
    {
        auto provider = std::make_unique<PasteQueueItemProvider>(std::move(plan), pasteboard, mainQueue);
        provider->onRead = [&reads] { ++reads; };
        return provider;
    }
};

TEST_F(PasteQueueItemProviderTest, ItemsFollowThePlan)
{
    const PasteQueueItemProvider::Plan plan{
        {Representation{UTI::plainText, "a"}, Representation{UTI::html, "<b>a</b>"},
         Representation{UTI::rtf, "{a}"}},
        {Representation{UTI::png, "png"}},
    };
    int reads = 0;
    const auto provider = provide(plan, reads);
    EXPECT_EQ(provider->makeItems(), plan);
    ASSERT_TRUE(pasteboard.write(provider->makeItems(), {}));
    EXPECT_EQ(pasteboard.items()[1], plan[1]);
}

TEST_F(PasteQueueItemProviderTest, EveryReadOfItsOwnWriteIsToldOnTheMainQueue)
{
    int reads = 0;
    const auto provider = provide({{Representation{UTI::plainText, "entry"}}}, reads);
    const auto count = pasteboard.write(provider->makeItems(), {});
    ASSERT_TRUE(count);
    // A read answered before the provider learnt the write's count still counts.
    pasteboard.serveRead();
    provider->wrote(*count);
    EXPECT_EQ(reads, 0);
    mainQueue->runPending();
    EXPECT_EQ(reads, 1);
    // One per type read.
    pasteboard.serveRead();
    pasteboard.serveRead();
    mainQueue->runPending();
    EXPECT_EQ(reads, 3);

    // Reads of later content are not this entry's.
    pasteboard.setItems({{Representation{UTI::plainText, "the user's copy"}}});
    pasteboard.serveRead();
    mainQueue->runPending();
    EXPECT_EQ(reads, 3);
}

TEST_F(PasteQueueItemProviderTest, NothingIsToldOnceTheProviderIsGone)
{
    int reads = 0;
    auto provider = provide({{Representation{UTI::plainText, "entry"}}}, reads);
    provider->wrote(*pasteboard.write(provider->makeItems(), {}));
    pasteboard.serveRead();
    provider.reset();
    pasteboard.serveRead();
    mainQueue->runPending();
    EXPECT_EQ(reads, 0);
}
