#include "pasteboard/PasteboardSnapshot.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

class PasteboardSnapshotTest : public ::testing::Test {
protected:
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
};

TEST_F(PasteboardSnapshotTest, EveryItemComesBackWithExactlyTheTypesAndDataItHad)
{
    // Another application's markers, the transient one included, are part of the content.
    const std::vector<GeneralPasteboard::Item> content{
        {Representation{UTI::plainText, "caption"}, Representation{UTI::source, "org.other"},
         Representation{UTI::transient, QByteArray()}},
        {Representation{UTI::png, QByteArray("\x89PNG\0\1", 6)}, Representation{UTI::tiff, "tiff"}},
    };
    pasteboard.setItems(content);
    const auto snapshot = PasteboardSnapshot::capture(pasteboard);
    EXPECT_EQ(snapshot.items(), content);

    pasteboard.setItems({{Representation{UTI::plainText, "borrowed"}}});
    const auto restored = snapshot.restore(pasteboard, &ledger);

    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(*restored, pasteboard.changeCount());
    EXPECT_EQ(pasteboard.items(), content);
    EXPECT_EQ(ledger.kind(*restored), OwnPasteboardWrite::alreadyRecorded);

    // The value can be put back again.
    pasteboard.setItems({{Representation{UTI::plainText, "borrowed again"}}});
    const auto again = snapshot.restore(pasteboard, &ledger);
    EXPECT_EQ(again, pasteboard.changeCount());
    EXPECT_EQ(pasteboard.items(), content);
}

TEST_F(PasteboardSnapshotTest, TypesWithoutDataAreLeftOutAndTheirItemsKept)
{
    pasteboard.setItems({
        {Representation{UTI::plainText, "a"}, Representation{UTI::html, "<b>a</b>"}},
        {Representation{UTI::html, "<i>only promised</i>"}},
        {Representation{UTI::rtf, "rtf"}},
    });
    pasteboard.setUndeliverable({UTI::html});
    const auto snapshot = PasteboardSnapshot::capture(pasteboard);
    EXPECT_EQ(snapshot.items(),
              (std::vector<GeneralPasteboard::Item>{
                  {Representation{UTI::plainText, "a"}}, {}, {Representation{UTI::rtf, "rtf"}}}));
}

TEST_F(PasteboardSnapshotTest, AnEmptyClipboardRestoresAsAClearedOneThatIsRegistered)
{
    const auto snapshot = PasteboardSnapshot::capture(pasteboard);
    EXPECT_TRUE(snapshot.items().empty());

    pasteboard.setItems({{Representation{UTI::plainText, "borrowed"}}});
    const int next = pasteboard.changeCount() + 1;

    EXPECT_EQ(snapshot.restore(pasteboard, &ledger), next);
    EXPECT_TRUE(pasteboard.items().empty());
    EXPECT_EQ(ledger.kind(next), OwnPasteboardWrite::alreadyRecorded);
}

TEST_F(PasteboardSnapshotTest, ARestoreToAnotherClipboardRegistersNothing)
{
    pasteboard.setItems({{Representation{UTI::plainText, "mine"}}});
    const auto snapshot = PasteboardSnapshot::capture(pasteboard);

    FakePasteboard other;
    other.setGeneral(false);
    const int next = other.changeCount() + 1;

    // Another clipboard's restore is given no ledger; the general one's ledger learns nothing.
    EXPECT_EQ(snapshot.restore(other, nullptr), next);
    EXPECT_EQ(other.items(), snapshot.items());
    EXPECT_EQ(ledger.kind(next), std::nullopt);
}

TEST_F(PasteboardSnapshotTest, ARefusedRestoreReportsNothingAndRegistersNothing)
{
    pasteboard.setItems({{Representation{UTI::plainText, "mine"}}});
    const auto snapshot = PasteboardSnapshot::capture(pasteboard);
    pasteboard.setItems({{Representation{UTI::plainText, "borrowed"}}});
    pasteboard.setWritable(false);
    const int count = pasteboard.changeCount();

    EXPECT_EQ(snapshot.restore(pasteboard, &ledger), std::nullopt);
    EXPECT_EQ(ledger.kind(count + 1), std::nullopt);
    EXPECT_EQ(pasteboard.items().front().front().data, QByteArray("borrowed"));
}

} // namespace tulvo::testing
