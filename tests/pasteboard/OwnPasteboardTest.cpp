#include "pasteboard/OwnPasteboard.h"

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
    ASSERT_TRUE(OwnPasteboard::write(watching, items, OwnPasteboardWrite::transient, &ledger));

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
    ASSERT_TRUE(
        OwnPasteboard::write(pasteboard, {item}, OwnPasteboardWrite::alreadyRecorded, &ledger, false));
    EXPECT_EQ(pasteboard.items(), std::vector<GeneralPasteboard::Item>{item});
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
}

TEST_F(OwnPasteboardTest, AnItemThatAlreadyNamesASourceGetsOursInItsPlace)
{
    const GeneralPasteboard::Item item{Representation{UTI::source, "org.other"},
                                       Representation{UTI::plainText, "text"}};
    ASSERT_TRUE(OwnPasteboard::write(pasteboard, {item}, OwnPasteboardWrite::derived, &ledger));
    const auto written = pasteboard.items();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], (GeneralPasteboard::Item{Representation{UTI::source, "app.tulvo"},
                                                   Representation{UTI::plainText, "text"}}));
}

TEST_F(OwnPasteboardTest, AnEmptyWriteClearsTheClipboardAndIsStillRegistered)
{
    pasteboard.setItems({{Representation{UTI::plainText, "old"}}});
    ASSERT_TRUE(OwnPasteboard::write(pasteboard, {}, OwnPasteboardWrite::alreadyRecorded, &ledger));
    EXPECT_TRUE(pasteboard.items().empty());
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
}

TEST_F(OwnPasteboardTest, ARefusedWriteReportsFalseAndRegistersNothing)
{
    pasteboard.setItems({{Representation{UTI::plainText, "old"}}});
    pasteboard.setWritable(false);
    const int before = pasteboard.changeCount();
    EXPECT_FALSE(OwnPasteboard::write(pasteboard, {{Representation{UTI::plainText, "new"}}},
                                      OwnPasteboardWrite::transient, &ledger));
    EXPECT_EQ(pasteboard.changeCount(), before);
    EXPECT_EQ(ledger.kind(before + 1), std::nullopt);
    EXPECT_EQ(pasteboard.items().front().front().data, QByteArray("old"));
}

TEST_F(OwnPasteboardTest, FileURLsBecomeOneItemEachAndOnlyTheFirstIsStamped)
{
    const std::vector<QUrl> urls{QUrl::fromLocalFile(u"/tmp/My Shot.png"_qs),
                                 QUrl::fromLocalFile(u"/tmp/b.mov"_qs),
                                 QUrl::fromLocalFile(u"/tmp/ü.m4a"_qs)};
    ASSERT_TRUE(OwnPasteboard::writeFileURLs(pasteboard, urls, OwnPasteboardWrite::alreadyRecorded, &ledger));

    const auto written = pasteboard.items();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], (GeneralPasteboard::Item{Representation{UTI::fileURL, "file:///tmp/My%20Shot.png"},
                                                   Representation{UTI::source, "app.tulvo"}}));
    EXPECT_EQ(written[1], (GeneralPasteboard::Item{Representation{UTI::fileURL, "file:///tmp/b.mov"}}));
    EXPECT_EQ(written[2], (GeneralPasteboard::Item{Representation{UTI::fileURL, "file:///tmp/%C3%BC.m4a"}}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
}

TEST_F(OwnPasteboardTest, WithoutALedgerTheWriteIsStampedButRegisteredNowhere)
{
    ASSERT_TRUE(OwnPasteboard::writeFileURLs(pasteboard, {QUrl::fromLocalFile(u"/tmp/a.png"_qs)},
                                             OwnPasteboardWrite::derived, nullptr));
    EXPECT_EQ(own_pasteboard_test::types(pasteboard.items().front()),
              (QStringList{UTI::fileURL, UTI::source}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), std::nullopt);
}

} // namespace tulvo::testing

namespace tulvo::testing {

TEST_F(OwnPasteboardTest, TheTextAndDataFormsMakeOneStampedItem)
{
    ASSERT_TRUE(OwnPasteboard::writeString(OwnPasteboardWrite::transient, u"héllo"_qs, pasteboard, &ledger));
    EXPECT_EQ(pasteboard.items(),
              (std::vector<GeneralPasteboard::Item>{{Representation{UTI::plainText, u"héllo"_qs.toUtf8()},
                                                     Representation{UTI::source, "app.tulvo"},
                                                     Representation{UTI::transient, QByteArray()}}}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::transient);

    ASSERT_TRUE(
        OwnPasteboard::writeData(OwnPasteboardWrite::derived, "png bytes", UTI::png, pasteboard, &ledger));
    EXPECT_EQ(pasteboard.items(),
              (std::vector<GeneralPasteboard::Item>{
                  {Representation{UTI::png, "png bytes"}, Representation{UTI::source, "app.tulvo"}}}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived);

    pasteboard.setWritable(false);
    EXPECT_FALSE(OwnPasteboard::writeString(OwnPasteboardWrite::derived, u"x"_qs, pasteboard, &ledger));
    EXPECT_FALSE(OwnPasteboard::writeData(OwnPasteboardWrite::derived, "x", UTI::png, pasteboard, &ledger));
}

TEST_F(OwnPasteboardTest, OnlyTheGivenLedgerLearnsOfAWriteWhicheverTheClipboard)
{
    // Another clipboard's write registers in the ledger it is given ...
    pasteboard.setGeneral(false);
    const int next = pasteboard.changeCount() + 1;
    ASSERT_EQ(OwnPasteboard::writeItems(pasteboard, {{Representation{UTI::plainText, "t"}}},
                                        OwnPasteboardWrite::derived, &ledger),
              next);
    EXPECT_EQ(ledger.kind(next), OwnPasteboardWrite::derived);

    // ... and, given none, still gets the markers while no ledger learns of the write.
    ASSERT_EQ(OwnPasteboard::writeItems(pasteboard, {{Representation{UTI::plainText, "t"}}},
                                        OwnPasteboardWrite::transient, nullptr),
              next + 1);
    EXPECT_EQ(ledger.kind(next + 1), std::nullopt);
    EXPECT_EQ(own_pasteboard_test::types(pasteboard.items().front()),
              (QStringList{UTI::plainText, UTI::source, UTI::transient}));
}

// A relayed write: the body stands for a platform copy action that writes the clipboard itself.
class OwnPasteboardRelayTest : public OwnPasteboardTest {
protected:
    const std::optional<QString> bundleID = u"app.tulvo"_qs;

    OwnPasteboard::Relay relay(OwnPasteboardWrite kind, const std::function<bool()>& body)
    {
        return OwnPasteboard::relay(kind, pasteboard, &ledger, bundleID, body);
    }
    std::function<bool()> copying(std::vector<GeneralPasteboard::Item> items)
    {
        return [this, items] {
            pasteboard.setItems(items);
            return true;
        };
    }
};

TEST_F(OwnPasteboardRelayTest, ACopyIsTakenOverAndGetsItsMarkersInASecondRegisteredWrite)
{
    const int before = pasteboard.changeCount();
    const GeneralPasteboard::Item copied{Representation{UTI::plainText, "copied"},
                                         Representation{UTI::html, "<i>copied</i>"}};
    const GeneralPasteboard::Item second{Representation{UTI::plainText, "second"}};

    EXPECT_EQ(relay(OwnPasteboardWrite::transient, copying({copied, second})),
              (OwnPasteboard::Relay{true, true}));

    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    EXPECT_EQ(ledger.kind(before + 1), OwnPasteboardWrite::transient);
    EXPECT_EQ(ledger.kind(before + 2), OwnPasteboardWrite::transient);
    const auto items = pasteboard.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0],
              (GeneralPasteboard::Item{copied[0], copied[1], Representation{UTI::source, "app.tulvo"},
                                       Representation{UTI::transient, QByteArray()}}));
    EXPECT_EQ(items[1], second);
}

TEST_F(OwnPasteboardRelayTest, OnlyMissingMarkersAreAdded)
{
    const Representation othersSource{UTI::source, "org.other"};
    const Representation text{UTI::plainText, "t"};

    relay(OwnPasteboardWrite::transient, copying({{othersSource, text}}));
    EXPECT_EQ(pasteboard.items().front(),
              (GeneralPasteboard::Item{othersSource, text, Representation{UTI::transient, QByteArray()}}));

    // Nothing missing: no second write.
    const int writes = pasteboard.writes();
    const int before = pasteboard.changeCount();
    EXPECT_EQ(relay(OwnPasteboardWrite::derived, copying({{text, othersSource}})),
              (OwnPasteboard::Relay{true, true}));
    EXPECT_EQ(pasteboard.writes(), writes);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(pasteboard.items().front(), (GeneralPasteboard::Item{text, othersSource}));
    EXPECT_EQ(ledger.kind(before + 1), OwnPasteboardWrite::derived);
}

TEST_F(OwnPasteboardRelayTest, BodiesThatDoNotWriteAsExpectedLeaveNoWrongEntry)
{
    pasteboard.setItems({{Representation{UTI::plainText, "earlier"}}});

    {
        SCOPED_TRACE("acted without writing");
        const int before = pasteboard.changeCount();
        EXPECT_EQ(relay(OwnPasteboardWrite::derived, [] { return true; }),
                  (OwnPasteboard::Relay{true, false}));
        EXPECT_EQ(ledger.kind(before + 1), std::nullopt);
    }
    {
        SCOPED_TRACE("wrote but reports it did not act: a foreign copy for the monitor");
        const int before = pasteboard.changeCount();
        const auto relayed = relay(OwnPasteboardWrite::alreadyRecorded, [this] {
            pasteboard.setItems({{Representation{UTI::plainText, "changed"}}});
            return false;
        });
        EXPECT_EQ(relayed, (OwnPasteboard::Relay{false, false}));
        EXPECT_EQ(ledger.kind(before + 1), std::nullopt);
        EXPECT_EQ(pasteboard.items().front().size(), 1u);
    }
    {
        SCOPED_TRACE("moved the count by two");
        const int before = pasteboard.changeCount();
        const auto relayed = relay(OwnPasteboardWrite::alreadyRecorded, [this] {
            pasteboard.setItems({{Representation{UTI::plainText, "draft"}}});
            pasteboard.setItems(
                {{Representation{UTI::plainText, "final"}, Representation{UTI::source, "x"}}});
            return true;
        });
        EXPECT_EQ(relayed, (OwnPasteboard::Relay{true, true}));
        EXPECT_EQ(ledger.kind(before + 1), std::nullopt);
        EXPECT_EQ(ledger.kind(before + 2), OwnPasteboardWrite::alreadyRecorded);
    }
    {
        SCOPED_TRACE("cleared the clipboard");
        const int before = pasteboard.changeCount();
        EXPECT_EQ(relay(OwnPasteboardWrite::transient, copying({})), (OwnPasteboard::Relay{true, true}));
        EXPECT_EQ(pasteboard.changeCount(), before + 1);
        EXPECT_TRUE(pasteboard.items().empty());
        EXPECT_EQ(ledger.kind(before + 1), OwnPasteboardWrite::transient);
    }
}

TEST_F(OwnPasteboardRelayTest, ContentThatCannotBeReadBackWholeIsLeftAsItIs)
{
    pasteboard.setUndeliverable({UTI::html});
    const GeneralPasteboard::Item copied{Representation{UTI::plainText, "t"},
                                         Representation{UTI::html, "<b>t</b>"}};
    const int before = pasteboard.changeCount();

    EXPECT_EQ(relay(OwnPasteboardWrite::transient, copying({copied})), (OwnPasteboard::Relay{true, true}));
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(pasteboard.items().front(), copied);
    EXPECT_EQ(ledger.kind(before + 1), OwnPasteboardWrite::transient);
}

TEST_F(OwnPasteboardRelayTest, WithoutALedgerAnotherClipboardRegistersNothing)
{
    pasteboard.setGeneral(false);
    const int before = pasteboard.changeCount();

    const auto relayed = OwnPasteboard::relay(OwnPasteboardWrite::transient, pasteboard, nullptr, bundleID,
                                              copying({{Representation{UTI::plainText, "t"}}}));
    EXPECT_EQ(relayed, (OwnPasteboard::Relay{true, true}));
    // The fixture's ledger stands for every other: it learns nothing.
    EXPECT_EQ(ledger.kind(before + 1), std::nullopt);
    EXPECT_EQ(ledger.kind(before + 2), std::nullopt);
    EXPECT_EQ(own_pasteboard_test::types(pasteboard.items().front()),
              (QStringList{UTI::plainText, UTI::source, UTI::transient}));
}

} // namespace tulvo::testing
