#include "shared/system/SecurityScopedFileAccess.h"

#include "core/UTI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace tulvo::testing {

namespace scoped_access_test {

// Counts every call; a store in use would show up here.
class CountingBookmarkStore final : public FileBookmarkStoring {
public:
    ScopedBookmarkAccess beginAccess(const std::vector<QString>&) override
    {
        ++calls;
        return {};
    }
    void save(const Bookmarks&) override { ++calls; }
    Bookmarks bookmarks(const std::vector<QString>&) override
    {
        ++calls;
        return {};
    }
    std::int64_t count() override
    {
        ++calls;
        return 7;
    }
    void pruneUnreferenced() override { ++calls; }

    std::atomic<int> calls = 0;
};

} // namespace scoped_access_test

TEST(SecurityScopedFileAccess, TheDirectChannelHandsOutPlainFileURLsAndNeverTouchesAStore)
{
    ASSERT_FALSE(SecurityScopedFileAccess::isNeeded());
    auto store = std::make_shared<scoped_access_test::CountingBookmarkStore>();
    SecurityScopedFileAccess::configure(store);

    const auto handle = SecurityScopedFileAccess::begin({u"/home/me/a b.png"_qs, u"/tmp/x.mov"_qs});
    EXPECT_FALSE(handle.scoped.has_value());
    EXPECT_EQ(handle.accesses, (std::vector<SecurityScopedFileAccess::Access>{
                                   {QUrl::fromLocalFile(u"/home/me/a b.png"_qs), false},
                                   {QUrl::fromLocalFile(u"/tmp/x.mov"_qs), false}}));
    EXPECT_EQ(handle.urls(), (std::vector<QUrl>{QUrl::fromLocalFile(u"/home/me/a b.png"_qs),
                                                QUrl::fromLocalFile(u"/tmp/x.mov"_qs)}));
    handle.stop();

    EXPECT_TRUE(SecurityScopedFileAccess::begin({}).accesses.empty());
    EXPECT_EQ(SecurityScopedFileAccess::storedCount(), std::nullopt);
    EXPECT_TRUE(SecurityScopedFileAccess::inaccessible({u"/a"_qs, u"/a"_qs}).empty());
    SecurityScopedFileAccess::pruneUnreferenced();
    SecurityScopedFileAccess::mint(QUrl::fromLocalFile(u"/tmp/x.mov"_qs));
    SecurityScopedFileAccess::captureFromPasteboard({Representation{UTI::fileURL, "file:///tmp/x.mov"}});

    EXPECT_EQ(store->calls, 0);
}

TEST(SecurityScopedFileAccess, WithAccessRunsTheBodyOnTheOpenedPathsAndPassesItsResultOrErrorOn)
{
    const auto count = SecurityScopedFileAccess::withAccess(
        {u"/a"_qs, u"/b"_qs}, [](const std::vector<SecurityScopedFileAccess::Access>& accesses) {
            EXPECT_EQ(accesses.size(), 2u);
            EXPECT_EQ(accesses.at(1).url, QUrl::fromLocalFile(u"/b"_qs));
            return accesses.size();
        });
    EXPECT_EQ(count, 2u);

    EXPECT_THROW(SecurityScopedFileAccess::withAccess(
                     {u"/a"_qs}, [](const auto&) -> int { throw std::runtime_error("body failed"); }),
                 std::runtime_error);
}

} // namespace tulvo::testing
