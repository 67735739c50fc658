#include "shared/system/OwnPasteboard.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace own_pasteboard_test {

QStringList types(const GeneralPasteboard::Item& item)
{
    QStringList list;
    for (const Representation& rep : item)
        list << rep.uti;
    return list;
}

} // namespace own_pasteboard_test

class OwnPasteboardTest : public ::testing::Test {
protected:
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
};

TEST_F(OwnPasteboardTest, MarkersFollowTheKindAndTheSourceStamp)
{
    using Markers = std::vector<OwnPasteboard::Marker>;
    const QString id = u"app.tulvo"_qs;
    const Markers source{{UTI::source, "app.tulvo"}};
    const Markers transientOnly{{UTI::transient, QByteArray()}};
    const Markers both{{UTI::source, "app.tulvo"}, {UTI::transient, QByteArray()}};

    EXPECT_EQ(OwnPasteboard::markers(OwnPasteboardWrite::transient, true, id), both);
    EXPECT_EQ(OwnPasteboard::markers(OwnPasteboardWrite::alreadyRecorded, true, id), source);
    EXPECT_EQ(OwnPasteboard::markers(OwnPasteboardWrite::derived, true, id), source);
    EXPECT_EQ(OwnPasteboard::markers(OwnPasteboardWrite::transient, false, id), transientOnly);
    EXPECT_EQ(OwnPasteboard::markers(OwnPasteboardWrite::transient, true, std::nullopt), transientOnly);
    EXPECT_EQ(OwnPasteboard::markers(OwnPasteboardWrite::alreadyRecorded, false, id), Markers{});
}

TEST_F(OwnPasteboardTest, AWriteIsRegisteredBeforeItIsSeenAndStampsTheFirstItemOnly)
{
    pasteboard.setItems({{Representation{UTI::plainText, "someone else's"}}});
    const int before = pasteboard.changeCount();

    // The ledger must already know the count when the new content becomes visible.
    std::optional<OwnPasteboardWrite> kindSeenAtWrite;
    struct Watching final : GeneralPasteboard {
        FakePasteboard& inner;
        OwnPasteboardLedger& ledger;
        std::optional<OwnPasteboardWrite>& seen;
        Watching(FakePasteboard& p, OwnPasteboardLedger& l, std::optional<OwnPasteboardWrite>& s)
            : inner(p), ledger(l), seen(s)
        {
        }
        int changeCount() const override { return inner.changeCount(); }
        std::vector<std::vector<QString>> itemTypes() override { return inner.itemTypes(); }
        std::optional<QByteArray> data(std::size_t item, const QString& uti) override
        {
            return inner.data(item, uti);
        }
        std::optional<int> write(const std::vector<Item>& items,
                                 const std::function<void(int)>& beforeVisible) override
        {
            return inner.write(items, [&](int count) {
                beforeVisible(count);
                seen = ledger.kind(count);
            });
        }
    } watching(pasteboard, ledger, kindSeenAtWrite);

    const std::vector<GeneralPasteboard::Item> items{
        {Representation{UTI::plainText, "first"}, Representation{UTI::html, "<b>first</b>"}},
        {Representation{UTI::plainText, "second"}},
    };
    ASSERT_TRUE(OwnPasteboard::write(watching, items, OwnPasteboardWrite::transient, ledger));

    EXPECT_EQ(kindSeenAtWrite, OwnPasteboardWrite::transient);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(ledger.kind(before + 1), OwnPasteboardWrite::transient);
    const auto written = pasteboard.items();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(own_pasteboard_test::types(written[0]),
              (QStringList{UTI::plainText, UTI::html, UTI::source, UTI::transient}));
    EXPECT_EQ(written[0][2].data, QByteArray("app.tulvo"));
    EXPECT_EQ(written[0][3].data, QByteArray());
    EXPECT_EQ(written[1], items[1]);
}

TEST_F(OwnPasteboardTest, WithoutSourceStampingAnAlreadyRecordedWriteAddsNoMarker)
{
    const GeneralPasteboard::Item item{Representation{UTI::png, "png bytes"}};
    ASSERT_TRUE(OwnPasteboard::write(pasteboard, {item}, OwnPasteboardWrite::alreadyRecorded, ledger, false));
    EXPECT_EQ(pasteboard.items(), std::vector<GeneralPasteboard::Item>{item});
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
}

TEST_F(OwnPasteboardTest, AnItemThatAlreadyNamesASourceGetsOursInItsPlace)
{
    const GeneralPasteboard::Item item{Representation{UTI::source, "org.other"},
                                       Representation{UTI::plainText, "text"}};
    ASSERT_TRUE(OwnPasteboard::write(pasteboard, {item}, OwnPasteboardWrite::derived, ledger));
    const auto written = pasteboard.items();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], (GeneralPasteboard::Item{Representation{UTI::source, "app.tulvo"},
                                                   Representation{UTI::plainText, "text"}}));
}

TEST_F(OwnPasteboardTest, AnEmptyWriteClearsTheClipboardAndIsStillRegistered)
{
    pasteboard.setItems({{Representation{UTI::plainText, "old"}}});
    ASSERT_TRUE(OwnPasteboard::write(pasteboard, {}, OwnPasteboardWrite::alreadyRecorded, ledger));
    EXPECT_TRUE(pasteboard.items().empty());
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
}

TEST_F(OwnPasteboardTest, ARefusedWriteReportsFalseAndRegistersNothing)
{
    pasteboard.setItems({{Representation{UTI::plainText, "old"}}});
    pasteboard.setWritable(false);
    const int before = pasteboard.changeCount();
    EXPECT_FALSE(OwnPasteboard::write(pasteboard, {{Representation{UTI::plainText, "new"}}},
                                      OwnPasteboardWrite::transient, ledger));
    EXPECT_EQ(pasteboard.changeCount(), before);
    EXPECT_EQ(ledger.kind(before + 1), std::nullopt);
    EXPECT_EQ(pasteboard.items().front().front().data, QByteArray("old"));
}

TEST_F(OwnPasteboardTest, FileURLsBecomeOneItemEachAndOnlyTheFirstIsStamped)
{
    const std::vector<QUrl> urls{QUrl::fromLocalFile(u"/tmp/My Shot.png"_qs),
                                 QUrl::fromLocalFile(u"/tmp/b.mov"_qs),
                                 QUrl::fromLocalFile(u"/tmp/ü.m4a"_qs)};
    ASSERT_TRUE(OwnPasteboard::writeFileURLs(pasteboard, urls, OwnPasteboardWrite::alreadyRecorded, ledger));

    const auto written = pasteboard.items();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], (GeneralPasteboard::Item{Representation{UTI::fileURL, "file:///tmp/My%20Shot.png"},
                                                   Representation{UTI::source, "app.tulvo"}}));
    EXPECT_EQ(written[1], (GeneralPasteboard::Item{Representation{UTI::fileURL, "file:///tmp/b.mov"}}));
    EXPECT_EQ(written[2], (GeneralPasteboard::Item{Representation{UTI::fileURL, "file:///tmp/%C3%BC.m4a"}}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
}

TEST_F(OwnPasteboardTest, WithoutAnExplicitLedgerTheSharedOneLearnsTheWrite)
{
    ASSERT_TRUE(OwnPasteboard::writeFileURLs(pasteboard, {QUrl::fromLocalFile(u"/tmp/a.png"_qs)},
                                             OwnPasteboardWrite::derived));
    EXPECT_EQ(OwnPasteboardLedger::shared().kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), std::nullopt);
    OwnPasteboardLedger::shared().forget(pasteboard.changeCount());
}

} // namespace tulvo::testing
