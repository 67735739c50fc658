#include "pasteboard/OwnPasteboardLedger.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::own_pasteboard_ledger_test {

TEST(OwnPasteboardLedger, RemembersTheNewestKindOfEachChangeCount)
{
    OwnPasteboardLedger ledger;
    EXPECT_EQ(ledger.kind(1), std::nullopt);

    ledger.registerChange(1, OwnPasteboardWrite::transient);
    ledger.registerChange(2, OwnPasteboardWrite::alreadyRecorded);
    ledger.registerChange(3, OwnPasteboardWrite::derived);
    EXPECT_EQ(ledger.kind(1), OwnPasteboardWrite::transient);
    EXPECT_EQ(ledger.kind(2), OwnPasteboardWrite::alreadyRecorded);
    EXPECT_EQ(ledger.kind(3), OwnPasteboardWrite::derived);
    EXPECT_EQ(ledger.kind(4), std::nullopt);

    ledger.registerChange(1, OwnPasteboardWrite::derived);
    EXPECT_EQ(ledger.kind(1), OwnPasteboardWrite::derived);

    ledger.forget(1);
    EXPECT_EQ(ledger.kind(1), std::nullopt);
    EXPECT_EQ(ledger.kind(2), OwnPasteboardWrite::alreadyRecorded);
    ledger.forget(99); // unknown: nothing happens
    EXPECT_EQ(ledger.kind(3), OwnPasteboardWrite::derived);
}

TEST(OwnPasteboardLedger, KeepsOnlyTheNewestEntries)
{
    OwnPasteboardLedger ledger;
    const int capacity = static_cast<int>(OwnPasteboardLedger::kCapacity);
    ASSERT_EQ(capacity, 64);
    for (int count = 1; count <= capacity + 1; ++count)
        ledger.registerChange(count, OwnPasteboardWrite::transient);
    EXPECT_EQ(ledger.kind(1), std::nullopt);
    EXPECT_EQ(ledger.kind(2), OwnPasteboardWrite::transient);
    EXPECT_EQ(ledger.kind(capacity + 1), OwnPasteboardWrite::transient);

    // Re-registering moves an entry to the newest place, so it outlives older ones.
    ledger.registerChange(2, OwnPasteboardWrite::alreadyRecorded);
    ledger.registerChange(capacity + 2, OwnPasteboardWrite::transient);
    EXPECT_EQ(ledger.kind(2), OwnPasteboardWrite::alreadyRecorded);
    EXPECT_EQ(ledger.kind(3), std::nullopt);
    EXPECT_EQ(ledger.kind(4), OwnPasteboardWrite::transient);
}

TEST(OwnPasteboardLedger, EachLedgerKeepsOnlyItsOwnEntries)
{
    OwnPasteboardLedger general;
    OwnPasteboardLedger other;
    general.registerChange(7, OwnPasteboardWrite::derived);
    EXPECT_EQ(general.kind(7), OwnPasteboardWrite::derived);
    EXPECT_EQ(other.kind(7), std::nullopt);
    other.forget(7);
    EXPECT_EQ(general.kind(7), OwnPasteboardWrite::derived);
}

} // namespace tulvo::own_pasteboard_ledger_test
