#include "core/CaptureConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <unordered_set>

namespace tulvo::capture_config_test {

using Mode = CaptureConfig::Mode;

CaptureConfig configWith(Mode mode, QSet<QString> blacklist, QSet<QString> whitelist, bool paused = false)
{
    CaptureConfig config;
    config.mode = mode;
    config.blacklist = std::move(blacklist);
    config.whitelist = std::move(whitelist);
    config.isPaused = paused;
    return config;
}

// A coded value of every field, none of them at its default.
nlohmann::json fullJson()
{
    return nlohmann::json::parse(R"({
        "mode": "whitelist",
        "blacklist": ["com.b", "com.a"],
        "whitelist": ["org.keepassxc.KeePassXC"],
        "isPaused": true,
        "activeInterval": 0.5,
        "idleInterval": 2,
        "idleAfter": 30.25,
        "retentionPolicy": {"count": {"n500": {}}, "age": {"d30": {}}, "attachmentByteCap": 99}
    })");
}

TEST(CaptureConfig, AllowsCaptureByModePauseAndTheListOfTheCurrentMode)
{
    const QString listed = QStringLiteral("com.listed");
    const QString other = QStringLiteral("com.other");
    struct Case {
        const char* name;
        CaptureConfig config;
        std::optional<QString> bundleID;
        bool allowed;
    };
    const Case cases[] = {
        {"blacklist, no identifier", configWith(Mode::blacklist, {listed}, {}), std::nullopt, true},
        {"whitelist, no identifier", configWith(Mode::whitelist, {}, {listed}), std::nullopt, false},
        {"blacklist, listed", configWith(Mode::blacklist, {listed}, {}), listed, false},
        {"blacklist, not listed", configWith(Mode::blacklist, {listed}, {}), other, true},
        {"whitelist, listed", configWith(Mode::whitelist, {}, {listed}), listed, true},
        {"whitelist, not listed", configWith(Mode::whitelist, {}, {listed}), other, false},
        // Only the list of the current mode counts.
        {"blacklist ignores the whitelist", configWith(Mode::blacklist, {}, {listed}), other, true},
        {"blacklist ignores a whitelisted id", configWith(Mode::blacklist, {listed}, {listed}), listed,
         false},
        {"whitelist ignores the blacklist", configWith(Mode::whitelist, {listed}, {}), listed, false},
        {"whitelist ignores a blacklisted id", configWith(Mode::whitelist, {listed}, {listed}), listed, true},
        // An empty identifier is an identifier like any other.
        {"blacklist, empty identifier", configWith(Mode::blacklist, {QString()}, {}), QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.config.allowsCapture(c.bundleID), c.allowed) << c.name;
}

TEST(CaptureConfig, PausedAllowsNothing)
{
    const QString listed = QStringLiteral("com.listed");
    for (Mode mode : {Mode::blacklist, Mode::whitelist}) {
        const CaptureConfig config = configWith(mode, {}, {listed}, /*paused=*/true);
        for (const std::optional<QString>& id :
             {std::optional<QString>(), std::optional<QString>(listed), std::optional<QString>("x")})
            EXPECT_FALSE(config.allowsCapture(id)) << rawName(mode).toStdString();
    }
}

TEST(CaptureConfig, CodesEveryFieldUnderItsKeyInFieldOrder)
{
    CaptureConfig config = configWith(Mode::whitelist, {"com.b", "com.a"}, {"org.keepassxc.KeePassXC"}, true);
    config.activeInterval = 0.5;
    config.idleInterval = 2;
    config.idleAfter = 30.25;
    config.retentionPolicy = {RetentionPolicy::Count::n500, RetentionPolicy::Age::d30, 99};

    const nlohmann::ordered_json json = config.toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "blacklist", "whitelist", "isPaused", "activeInterval",
                                              "idleInterval", "idleAfter", "retentionPolicy"}));
    // Sets come out sorted, so the coded form does not depend on insertion order.
    nlohmann::json expected = fullJson();
    expected["blacklist"] = {"com.a", "com.b"};
    EXPECT_EQ(nlohmann::json::parse(json.dump()), expected);
}

TEST(CaptureConfig, DecodesWhatItCodes)
{
    auto decoded = CaptureConfig::fromJson(fullJson());
    ASSERT_TRUE(decoded.has_value()) << decoded.error().debugDescription;
    EXPECT_EQ(decoded->mode, Mode::whitelist);
    EXPECT_EQ(decoded->blacklist, (QSet<QString>{"com.a", "com.b"}));
    EXPECT_EQ(decoded->whitelist, (QSet<QString>{"org.keepassxc.KeePassXC"}));
    EXPECT_TRUE(decoded->isPaused);
    EXPECT_EQ(decoded->activeInterval, 0.5);
    EXPECT_EQ(decoded->idleInterval, 2.0);
    EXPECT_EQ(decoded->idleAfter, 30.25);
    EXPECT_EQ(decoded->retentionPolicy,
              (RetentionPolicy{RetentionPolicy::Count::n500, RetentionPolicy::Age::d30, 99}));

    for (const CaptureConfig& config : {CaptureConfig::defaults(), *decoded}) {
        auto again = CaptureConfig::fromJson(nlohmann::json::parse(config.toJson().dump()));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, config);
    }
}

TEST(CaptureConfig, DecodingFailsOnAMissingKeyOrABadValue)
{
    using Kind = DecodingError::Kind;
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        Kind kind;
        std::vector<std::string> path;
    };
    const Case cases[] = {
        {"no idleAfter", [](nlohmann::json& j) { j.erase("idleAfter"); }, Kind::keyNotFound, {}},
        {"no mode", [](nlohmann::json& j) { j.erase("mode"); }, Kind::keyNotFound, {}},
        {"no blacklist", [](nlohmann::json& j) { j.erase("blacklist"); }, Kind::keyNotFound, {}},
        {"no retention policy", [](nlohmann::json& j) { j.erase("retentionPolicy"); }, Kind::keyNotFound, {}},
        {"unknown mode", [](nlohmann::json& j) { j["mode"] = "greylist"; }, Kind::dataCorrupted, {"mode"}},
        {"mode not text", [](nlohmann::json& j) { j["mode"] = 1; }, Kind::typeMismatch, {"mode"}},
        {"null interval",
         [](nlohmann::json& j) { j["activeInterval"] = nullptr; },
         Kind::valueNotFound,
         {"activeInterval"}},
        {"interval as text",
         [](nlohmann::json& j) { j["idleInterval"] = "1.0"; },
         Kind::typeMismatch,
         {"idleInterval"}},
        {"paused as number", [](nlohmann::json& j) { j["isPaused"] = 1; }, Kind::typeMismatch, {"isPaused"}},
        {"list not an array",
         [](nlohmann::json& j) { j["whitelist"] = "com.a"; },
         Kind::typeMismatch,
         {"whitelist"}},
        {"identifier not text",
         [](nlohmann::json& j) {
             j["blacklist"] = {"com.a", 7};
         },
         Kind::typeMismatch,
         {"blacklist", "Index 1"}},
        {"bad policy",
         [](nlohmann::json& j) {
             j["retentionPolicy"]["count"] = {{"n7", {}}};
         },
         Kind::typeMismatch,
         {"retentionPolicy", "count"}},
    };
    for (const Case& c : cases) {
        nlohmann::json json = fullJson();
        c.edit(json);
        auto decoded = CaptureConfig::fromJson(json);
        ASSERT_FALSE(decoded.has_value()) << c.name;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.name << ": " << decoded.error().debugDescription;
        EXPECT_EQ(decoded.error().codingPath, c.path) << c.name;
    }
    EXPECT_FALSE(CaptureConfig::fromJson(nlohmann::json::array()).has_value());
    EXPECT_FALSE(CaptureConfig::fromJson(nullptr).has_value());
}

TEST(CaptureConfig, InsertionOrderOfTheSetsNeitherChangesEqualityNorHash)
{
    CaptureConfig a;
    CaptureConfig b;
    for (const char* id : {"com.a", "com.b", "com.c", "org.d", "org.e"}) {
        a.blacklist.insert(id);
        a.whitelist.insert(QString(id).toUpper());
    }
    for (const char* id : {"org.e", "com.c", "org.d", "com.b", "com.a"}) {
        b.blacklist.insert(id);
        b.whitelist.insert(QString(id).toUpper());
    }
    // A set that grew and shrank back has another bucket layout but the same elements.
    b.blacklist.insert("com.removed");
    b.blacklist.remove("com.removed");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, 17), qHash(b, 17));
    EXPECT_EQ(std::hash<CaptureConfig>{}(a), std::hash<CaptureConfig>{}(b));
}

TEST(CaptureConfig, EveryFieldTakesPartInEqualityAndHash)
{
    const CaptureConfig base;
    std::vector<CaptureConfig> variants(8, base);
    variants[0].mode = Mode::whitelist;
    variants[1].blacklist = {"com.a"};
    variants[2].whitelist = {"com.a"};
    variants[3].isPaused = true;
    variants[4].activeInterval = 0.3;
    variants[5].idleInterval = 2.0;
    variants[6].idleAfter = 10.0;
    variants[7].retentionPolicy.count = RetentionPolicy::Count::n100;

    std::unordered_set<CaptureConfig> set{base};
    for (const CaptureConfig& variant : variants) {
        EXPECT_NE(variant, base);
        EXPECT_NE(qHash(variant), qHash(base));
        set.insert(variant);
    }
    EXPECT_EQ(set.size(), variants.size() + 1);
    // The two lists are not interchangeable.
    EXPECT_NE(variants[1], variants[2]);
}

} // namespace tulvo::capture_config_test
