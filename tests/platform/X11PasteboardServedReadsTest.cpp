#include "platform/x11/X11Pasteboard.h"

#include "core/UTI.h"
#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tulvo::x11_pasteboard_served_reads_test {

class X11PasteboardServedReadsTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto opened = X11Pasteboard::open();
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        pasteboard = std::move(*opened);
        reads = pasteboard->observeServedReads([this](int changeCount) {
            std::lock_guard guard(mutex);
            served.push_back(changeCount);
        });
    }

    std::vector<int> servedCounts()
    {
        std::lock_guard guard(mutex);
        return served;
    }

    // Another program reads one type.
    static QByteArray readWithXclip(const QString& target)
    {
        const ChildRun run = runChild("xclip", {"-o", "-selection", "clipboard", "-t", target});
        return run.exitCode == 0 ? run.output : QByteArray();
    }

    static inline SuiteXvfbSession x11;
    std::unique_ptr<X11Pasteboard> pasteboard;
    std::mutex mutex;
    std::vector<int> served;
    Subscription reads;
};

TEST_F(X11PasteboardServedReadsTest, EachDataRequestOfAnotherProgramIsToldWithItsWrite)
{
    const auto count = pasteboard->write({{Representation{UTI::plainText, "first entry"}}}, {});
    ASSERT_TRUE(count);
    EXPECT_EQ(readWithXclip("text/plain;charset=utf-8"), "first entry");
    ASSERT_TRUE(waitUntil([&] { return servedCounts().size() == 1; }));
    EXPECT_EQ(readWithXclip("UTF8_STRING"), "first entry");
    ASSERT_TRUE(waitUntil([&] { return servedCounts().size() == 2; }));
    EXPECT_EQ(servedCounts(), (std::vector{*count, *count}));

    // Not told: the list of types, a type the content lacks, and reads by this process itself
    // (another clipboard reader of ours on its own connection). A last read of another program is
    // the sentinel: nothing else came before it.
    EXPECT_FALSE(readWithXclip("TARGETS").isEmpty());
    EXPECT_TRUE(readWithXclip("image/png").isEmpty());
    auto ownReader = X11Pasteboard::open();
    ASSERT_TRUE(ownReader);
    ASSERT_TRUE(
        waitUntil([&] { return (*ownReader)->changeCount() >= 0 && !(*ownReader)->itemTypes().empty(); }));
    EXPECT_EQ((*ownReader)->data(0, UTI::plainText), "first entry");

    const auto second = pasteboard->write({{Representation{UTI::plainText, "second entry"}}}, {});
    ASSERT_TRUE(second);
    EXPECT_EQ(readWithXclip("text/plain;charset=utf-8"), "second entry");
    ASSERT_TRUE(waitUntil([&] { return servedCounts().size() >= 3; }));
    EXPECT_EQ(servedCounts(), (std::vector{*count, *count, *second}));
}

} // namespace tulvo::x11_pasteboard_served_reads_test
