#include "pasteboard/SourceAttribution.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::source_attribution_test {

struct NameLookup {
    int calls = 0;
    std::optional<QString> answer;

    std::function<std::optional<QString>(const QString&)> function()
    {
        return [this](const QString&) {
            ++calls;
            return answer;
        };
    }
};

TEST(SourceAttribution, ReadsTheMarkerIdentifier)
{
    const QByteArray longest(255, 'a');
    struct Case {
        const char* name;
        std::optional<QByteArray> data;
        std::optional<QString> identifier;
    };
    const Case cases[] = {
        {"plain", QByteArray("org.example.Editor"), "org.example.Editor"},
        {"space before, line break after", QByteArray(" org.example.Editor\n"), "org.example.Editor"},
        {"control characters and a byte-order mark",
         QByteArray("\xEF\xBB\xBF\torg.example.Editor\x00\r\n", 25), "org.example.Editor"},
        {"every allowed character", QByteArray("azAZ09-._"), "azAZ09-._"},
        {"exactly 255 characters", longest, QString(longest)},
        {"256 characters", longest + "a", std::nullopt},
        {"no data", std::nullopt, std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"white space only", QByteArray(" \n\t"), std::nullopt},
        {"slash", QByteArray("org/example"), std::nullopt},
        {"space inside", QByteArray("org.example Editor"), std::nullopt},
        {"non-ASCII letter", QByteArray("org.exämple"), std::nullopt},
        {"not UTF-8", QByteArray("org.example\xFF"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceAttribution::markerBundleID(c.data), c.identifier) << c.name;
}

TEST(SourceAttribution, PrefersTheMarkedApplicationOverTheOneInFront)
{
    const SourceApp frontmost{u"org.example.Front"_qs, u"Front"_qs};

    NameLookup lookup;
    EXPECT_EQ(SourceAttribution::resolve(std::nullopt, frontmost, lookup.function()), frontmost);
    EXPECT_EQ(SourceAttribution::resolve(std::nullopt, std::nullopt, lookup.function()), std::nullopt);
    // The marker names the application in front: its own name, no lookup.
    EXPECT_EQ(SourceAttribution::resolve(u"org.example.Front"_qs, frontmost, lookup.function()), frontmost);
    EXPECT_EQ(lookup.calls, 0);

    lookup.answer = u"Other"_qs;
    EXPECT_EQ(SourceAttribution::resolve(u"org.example.Other"_qs, frontmost, lookup.function()),
              (SourceApp{u"org.example.Other"_qs, u"Other"_qs}));
    lookup.answer = std::nullopt;
    EXPECT_EQ(SourceAttribution::resolve(u"org.example.Gone"_qs, std::nullopt, lookup.function()),
              (SourceApp{u"org.example.Gone"_qs, std::nullopt}));
    EXPECT_EQ(lookup.calls, 2);
}

TEST(SourceAttribution, AnInvalidMarkerLeavesTheApplicationInFront)
{
    const SourceApp frontmost{u"org.example.Front"_qs, u"Front"_qs};
    NameLookup lookup;
    const auto marker = SourceAttribution::markerBundleID(QByteArray("org/example"));
    EXPECT_EQ(SourceAttribution::resolve(marker, frontmost, lookup.function()), frontmost);
    EXPECT_EQ(lookup.calls, 0);
}

} // namespace tulvo::source_attribution_test
