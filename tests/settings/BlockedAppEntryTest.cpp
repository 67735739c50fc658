#include "settings/BlockedAppEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tulvo::testing {

TEST(BlockedAppEntryTest, DisplayNameIsTheTrimmedNameOrTheIdentifier)
{
    struct Case {
        std::optional<QString> name;
        QString displayName;
    };
    const Case cases[] = {
        {u"KeePassXC"_qs, u"KeePassXC"_qs},         {u"  Bitwarden \n"_qs, u"Bitwarden"_qs},
        {u"   "_qs, u"org.keepassxc.KeePassXC"_qs}, {u"\n\t"_qs, u"org.keepassxc.KeePassXC"_qs},
        {QString(), u"org.keepassxc.KeePassXC"_qs}, {std::nullopt, u"org.keepassxc.KeePassXC"_qs},
    };
    for (const Case& c : cases) {
        const BlockedAppEntry entry{u"org.keepassxc.KeePassXC"_qs, c.name};
        EXPECT_EQ(entry.displayName(), c.displayName);
        EXPECT_EQ(entry.id(), u"org.keepassxc.KeePassXC"_qs);
        EXPECT_EQ(entry.sourceApp(), (SourceApp{u"org.keepassxc.KeePassXC"_qs, c.name}));
    }
}

TEST(BlockedAppEntryTest, StoredForm)
{
    EXPECT_EQ(nlohmann::json(BlockedAppEntry{u"keepass2"_qs, std::nullopt}.toJson()),
              nlohmann::json::parse(R"({"bundleID": "keepass2"})"));
    EXPECT_EQ(nlohmann::json(BlockedAppEntry{u"keepass2"_qs, u"KeePass"_qs}.toJson()),
              nlohmann::json::parse(R"({"bundleID": "keepass2", "name": "KeePass"})"));

    struct Case {
        const char* json;
        std::optional<BlockedAppEntry> entry;
    };
    const Case cases[] = {
        {R"({"bundleID": "a"})", BlockedAppEntry{u"a"_qs, std::nullopt}},
        {R"({"bundleID": "a", "name": null})", BlockedAppEntry{u"a"_qs, std::nullopt}},
        {R"({"bundleID": "a", "name": "A", "later": true})", BlockedAppEntry{u"a"_qs, u"A"_qs}},
        {R"({"name": "A"})", std::nullopt},
        {R"({"bundleID": null})", std::nullopt},
        {R"({"bundleID": 5})", std::nullopt},
        {R"({"bundleID": "a", "name": 5})", std::nullopt},
        {R"(["a"])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto decoded = BlockedAppEntry::fromJson(nlohmann::json::parse(c.json));
        EXPECT_EQ(decoded.has_value(), c.entry.has_value());
        if (decoded && c.entry) {
            EXPECT_EQ(*decoded, *c.entry);
        }
    }
}

TEST(BlockedAppEntryTest, HashTellsAnAbsentNameFromAnEmptyOne)
{
    const BlockedAppEntry withoutName{u"a"_qs, std::nullopt};
    const BlockedAppEntry emptyName{u"a"_qs, QString()};
    EXPECT_EQ(qHash(withoutName), qHash(BlockedAppEntry{u"a"_qs, std::nullopt}));
    EXPECT_NE(qHash(withoutName), qHash(emptyName));
    EXPECT_NE(withoutName, emptyName);
    EXPECT_NE(qHash(withoutName), qHash(BlockedAppEntry{u"b"_qs, std::nullopt}));
}

} // namespace tulvo::testing
