#include "core/NameTable.h"

#include "core/CaptureConfig.h"
#include "core/CategoryRule.h"
#include "core/ClipKind.h"
#include "core/ClipStore.h"
#include "core/FilterCategory.h"
#include "core/SyncClocks.h"

#include <gtest/gtest.h>

#include <set>

namespace tulvo::name_table_test {

enum class Tide { low, rising, high };
inline constexpr auto kTideNames = makeNameTable<Tide>({
    {Tide::high, u"high"},
    {Tide::low, u"low"},
    {Tide::rising, u"risingTide"},
});
constexpr const auto& nameTable(std::type_identity<Tide>)
{
    return kTideNames;
}

// A case nested in a class finds its table too.
struct Boat {
    enum class Sail { main, jib };
};
inline constexpr auto kSailNames =
    makeNameTable<Boat::Sail>({{Boat::Sail::main, u"main"}, {Boat::Sail::jib, u"jib"}});
constexpr const auto& nameTable(std::type_identity<Boat::Sail>)
{
    return kSailNames;
}

// Every name of a table is its own and reads back as its case.
template <typename E, std::size_t N> void expectDistinctRoundTrips(const NameTable<E, N>& table)
{
    std::set<QString> names;
    for (const NamedCase<E>& entry : table.cases) {
        const QString name = rawName(entry.value);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(names.insert(name).second) << name.toStdString() << " names two cases";
        EXPECT_EQ(fromRaw<E>(name), entry.value) << name.toStdString();
    }
    EXPECT_EQ(allCases<E>().size(), N);
}

} // namespace tulvo::name_table_test

namespace tulvo {

TEST(NameTable, NamesEachCaseBothWays)
{
    using name_table_test::Tide;
    EXPECT_EQ(rawName(Tide::low), u"low"_qs);
    EXPECT_EQ(rawName(Tide::rising), u"risingTide"_qs);
    EXPECT_EQ(fromRaw<Tide>(u"high"), Tide::high);
    EXPECT_EQ(fromRaw<Tide>(QStringLiteral("risingTide")), Tide::rising);
    using Sail = name_table_test::Boat::Sail;
    EXPECT_EQ(rawName(Sail::jib), u"jib"_qs);
    EXPECT_EQ(fromRaw<Sail>(u"main"), Sail::main);
}

TEST(NameTable, NamesOfNoCaseGiveNothing)
{
    using name_table_test::Tide;
    for (QStringView raw : {u"", u"High", u"HIGH", u"rising", u" high", u"high ", u"main"})
        EXPECT_EQ(fromRaw<Tide>(raw), std::nullopt) << raw.toString().toStdString();
    // Only a cast makes a value outside the table; it has no name.
    EXPECT_TRUE(rawName(static_cast<Tide>(7)).isEmpty());
}

TEST(NameTable, CasesComeInTheOrderOfTheTable)
{
    using name_table_test::Tide;
    static_assert(allCases<Tide>() == std::array{Tide::high, Tide::low, Tide::rising});
}

TEST(NameTable, TheStoredEnumerationsOfTheCoreHaveDistinctNames)
{
    using name_table_test::expectDistinctRoundTrips;
    expectDistinctRoundTrips(kClipKindNames);
    expectDistinctRoundTrips(kClipSubkindNames);
    expectDistinctRoundTrips(kSyncFieldGroupNames);
    expectDistinctRoundTrips(kCaptureModeNames);
    expectDistinctRoundTrips(kCombinatorNames);
    expectDistinctRoundTrips(kCategoryKindNames);
    expectDistinctRoundTrips(kClipStoreErrorNames);
}

} // namespace tulvo
