#include "portability/HistoryManifest.h"
#include "portability/HistoryManifestReader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo {
namespace history_manifest_test {

HistoryManifest::Item fullItem()
{
    HistoryManifest::Item item;
    item.kind = QStringLiteral("text");
    item.subkind = QStringLiteral("none");
    item.preview = QStringLiteral("héllo \"x\"");
    item.customTitle = QStringLiteral("Title");
    item.plainText = QStringLiteral("héllo");
    item.source = HistoryManifest::Source{QStringLiteral("org.example.App"), QStringLiteral("App")};
    item.contentHash = QStringLiteral("abc");
    item.byteSize = 42;
    item.createdAt = 1700000000.25;
    item.lastUsedAt = 1700000001.5;
    item.isSnippet = true;
    item.abbreviation = QStringLiteral(";sig");
    item.expansionEnabled = true;
    item.snippetFolder = QStringLiteral("Work");
    item.thumb = QStringLiteral("attachments/thumbs/00.png");
    item.representations = {
        {QStringLiteral("public.utf8-plain-text"), QByteArray("hi"), std::nullopt},
        {QStringLiteral("public.png"), std::nullopt, QStringLiteral("attachments/ff.bin")}};
    return item;
}

// An item document with one key replaced (or removed, with a null json and `remove`).
std::string itemWith(const char* key, const nlohmann::json& value, bool remove = false)
{
    nlohmann::json item = HistoryManifest::toJson(fullItem());
    if (remove) {
        item.erase(key);
    } else {
        item[key] = value;
    }
    return nlohmann::json{{"version", 1}, {"exportedAt", 1.5}, {"items", {item}}}.dump();
}

TEST(HistoryManifestJson, ItemIsWrittenCompactWithKeysAscendingAndSolidusAsIs)
{
    EXPECT_EQ(HistoryManifest::serialize(HistoryManifest::toJson(fullItem())),
              R"({"abbreviation":";sig","byteSize":42,"contentHash":"abc","createdAt":1700000000.25,)"
              R"("customTitle":"Title","expansionEnabled":true,"isSnippet":true,"kind":"text",)"
              R"("lastUsedAt":1700000001.5,"plainText":"héllo","preview":"héllo \"x\"",)"
              R"("representations":[{"inline":"aGk=","uti":"public.utf8-plain-text"},)"
              R"({"ref":"attachments/ff.bin","uti":"public.png"}],"snippetFolder":"Work",)"
              R"("source":{"bundleID":"org.example.App","name":"App"},"subkind":"none",)"
              R"("thumb":"attachments/thumbs/00.png"})");
}

TEST(HistoryManifestJson, AbsentFieldsAreLeftOutAndAnEmptySourceHasNoKeys)
{
    HistoryManifest::Item item;
    item.kind = QStringLiteral("other");
    item.subkind = QStringLiteral("none");
    item.source = HistoryManifest::Source{};
    item.representations = {{QStringLiteral("x"), QByteArray(), std::nullopt}};
    EXPECT_EQ(HistoryManifest::serialize(HistoryManifest::toJson(item)),
              R"({"byteSize":0,"contentHash":"","createdAt":0.0,"isSnippet":false,"kind":"other",)"
              R"("lastUsedAt":0.0,"preview":"","representations":[{"inline":"","uti":"x"}],"source":{},)"
              R"("subkind":"none"})");

    const HistoryManifest empty{1, 1700000000.5, {}};
    EXPECT_EQ(HistoryManifest::serialize(empty.toJson()),
              R"({"exportedAt":1700000000.5,"items":[],"version":1})");
}

TEST(HistoryManifestJson, EncodedManifestDecodesToTheSameRecords)
{
    HistoryManifest manifest{1, 1700000000.123456789, {fullItem(), fullItem()}};
    manifest.items[1].source = HistoryManifest::Source{};
    manifest.items[1].createdAt = 0.1 + 0.2; // a time that needs all 17 digits
    const std::string text = HistoryManifest::serialize(manifest.toJson());
    const auto decoded = HistoryManifest::decode(QByteArray::fromStdString(text));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, manifest);
}

std::string withExtraKeysEverywhere()
{
    nlohmann::json item = HistoryManifest::toJson(fullItem());
    item["extra"] = {{"nested", {1, 2, nullptr}}};
    item["source"]["extra"] = "x";
    item["representations"][0]["extra"] = false;
    return nlohmann::json{
        {"version", 1}, {"exportedAt", 2}, {"x", {{"y", {1, {{"items", 3}}}}}}, {"items", {item}}}
        .dump();
}

struct DecodingCase {
    const char* name;
    std::string document;
    bool accepted;
};

std::vector<DecodingCase> decodingCases()
{
    return {
        {"extra keys at every level", withExtraKeysEverywhere(), true},
        {"unknown item key", itemWith("colour", "red"), true},
        {"customTitle null", itemWith("customTitle", nullptr), true},
        {"source null", itemWith("source", nullptr), true},
        {"expansionEnabled missing", itemWith("expansionEnabled", nullptr, true), true},
        {"byteSize written as 42.0", itemWith("byteSize", 42.0), true},
        {"createdAt as an integer", itemWith("createdAt", 1700000000), true},
        {"representations missing", itemWith("representations", nullptr, true), false},
        {"representations null", itemWith("representations", nullptr), false},
        {"isSnippet as the number 1", itemWith("isSnippet", 1), false},
        {"expansionEnabled as 0", itemWith("expansionEnabled", 0), false},
        {"byteSize with a fraction", itemWith("byteSize", 4.5), false},
        {"kind missing", itemWith("kind", nullptr, true), false},
        {"preview as a number", itemWith("preview", 3), false},
        {"createdAt as text", itemWith("createdAt", "yesterday"), false},
        {"customTitle as a number", itemWith("customTitle", 1), false},
        {"source as text", itemWith("source", "App"), false},
        {"inline not Base64", itemWith("representations", {{{"uti", "x"}, {"inline", "@@@"}}}), false},
        {"inline without padding", itemWith("representations", {{{"uti", "x"}, {"inline", "aGk"}}}), false},
        {"rep without uti", itemWith("representations", {{{"inline", "aGk="}}}), false},
        {"an item that is not an object", R"({"version":1,"exportedAt":2,"items":[3]})", false},
        {"empty items", R"({"version":1,"exportedAt":2,"items":[]})", true},
        {"items missing", R"({"version":1,"exportedAt":2})", false},
        {"items not a list", R"({"version":1,"exportedAt":2,"items":{}})", false},
        {"version missing", R"({"exportedAt":2,"items":[]})", false},
        {"version with a fraction", R"({"version":1.5,"exportedAt":2,"items":[]})", false},
        {"version as a list", R"({"version":[1],"exportedAt":2,"items":[]})", false},
        {"exportedAt as text", R"({"version":1,"exportedAt":"now","items":[]})", false},
        {"root not an object", R"([1])", false},
        {"truncated document", R"({"version":1,"exportedAt":2,"items":[)", false},
        {"trailing garbage", R"({"version":1,"exportedAt":2,"items":[]} x)", false},
    };
}

// The whole-document decoding and the streaming reader accept and refuse the same documents.
TEST(HistoryManifestJson, DecodingRulesHoldForWholeAndStreamedReading)
{
    for (const DecodingCase& test : decodingCases()) {
        SCOPED_TRACE(test.name);
        const QByteArray bytes = QByteArray::fromStdString(test.document);
        const auto whole = HistoryManifest::decode(bytes);
        EXPECT_EQ(whole.has_value(), test.accepted);

        std::vector<HistoryManifest::Item> streamed;
        const auto header =
            HistoryManifestReader::read(bytes, [&](std::int64_t index, HistoryManifest::Item&& item) {
                EXPECT_EQ(index, std::int64_t(streamed.size()));
                streamed.push_back(std::move(item));
                return true;
            });
        EXPECT_EQ(header.has_value(), test.accepted);
        if (whole && header) {
            EXPECT_EQ(streamed, whole->items);
            EXPECT_EQ(header->itemCount, std::int64_t(whole->items.size()));
            EXPECT_EQ(header->version, whole->version);
        }
    }
}

TEST(HistoryManifestReader, ReadsPiecesOfAnySizeAndTheVersionAfterTheItems)
{
    HistoryManifest manifest{1, 12.5, {fullItem(), fullItem(), fullItem()}};
    manifest.items[2].preview = QStringLiteral("third");
    const QByteArray bytes = QByteArray::fromStdString(HistoryManifest::serialize(manifest.toJson()));
    for (const qsizetype pieceSize : {qsizetype(1), qsizetype(7), bytes.size()}) {
        qsizetype offset = 0;
        std::vector<HistoryManifest::Item> items;
        const auto header = HistoryManifestReader::read(
            [&](QByteArray& piece) {
                piece = bytes.mid(offset, pieceSize);
                offset += piece.size();
                return true;
            },
            [&](std::int64_t, HistoryManifest::Item&& item) {
                items.push_back(std::move(item));
                return true;
            });
        ASSERT_TRUE(header.has_value()) << pieceSize;
        EXPECT_EQ(header->version, 1);
        EXPECT_EQ(header->exportedAt, 12.5);
        EXPECT_EQ(items, manifest.items);
    }
}

TEST(HistoryManifestReader, AHandlerOrASourceThatStopsFailsTheRead)
{
    const QByteArray bytes = QByteArray::fromStdString(
        HistoryManifest::serialize(HistoryManifest{1, 1, {fullItem(), fullItem()}}.toJson()));
    int handed = 0;
    const auto stopped = HistoryManifestReader::read(bytes, [&](std::int64_t, HistoryManifest::Item&&) {
        ++handed;
        return false;
    });
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, HistoryManifestReader::Error::Kind::stopped);
    EXPECT_EQ(handed, 1);

    const auto broken = HistoryManifestReader::read(
        [](QByteArray&) { return false; }, [](std::int64_t, HistoryManifest::Item&&) { return true; });
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, HistoryManifestReader::Error::Kind::unreadable);
}

// Every limit refuses the manifest while it is read, having read no more than the limit (and one
// piece): a manifest that inflates without end is never held, nor read to its end.
TEST(HistoryManifestReader, LimitsRefuseAManifestWhileItIsRead)
{
    using Kind = HistoryManifestReader::Error::Kind;
    constexpr std::int64_t kPiece = 65536;
    constexpr std::int64_t kEndless = std::int64_t{1} << 40;
    const HistoryManifestReader::Limits limits{.maxManifestBytes = 8 << 20,
                                               .maxValueBytes = 1 << 20,
                                               .maxItemBytes = 2 << 20,
                                               .maxDepth = 16,
                                               .maxItems = 3};
    const std::string item = HistoryManifest::serialize(HistoryManifest::toJson(fullItem()));
    struct Case {
        const char* name;
        std::string head;
        std::string pattern; // repeated without end after the head
        Kind expected;
        std::int64_t mostRead;
    };
    const std::vector<Case> cases = {
        {"spaces", "", " ", Kind::tooLarge, limits.maxManifestBytes},
        {"one long string", R"({"items":[{"kind":")", "a", Kind::valueTooLarge, limits.maxValueBytes},
        {"nested lists in an item", R"({"items":[{"representations":)", "[", Kind::tooDeep, 0},
        {"nested lists outside the items", R"({"other":)", "[", Kind::tooDeep, 0},
        {"an item of many small values", R"({"items":[{"extra":[)", R"("0123456789",)", Kind::itemTooLarge,
         limits.maxItemBytes},
        {"more items than allowed", R"({"items":[)", item + ",", Kind::tooManyItems,
         std::int64_t(item.size() + 1) * (limits.maxItems + 1)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::int64_t handedOut = 0;
        std::int64_t handed = 0;
        const auto read = HistoryManifestReader::read(
            [&](QByteArray& piece) {
                piece.resize(kPiece);
                for (qsizetype i = 0; i < kPiece; ++i) {
                    const std::int64_t at = handedOut + i - std::int64_t(test.head.size());
                    piece[i] = at < 0 ? test.head[std::size_t(handedOut + i)]
                                      : test.pattern[std::size_t(at) % test.pattern.size()];
                }
                handedOut += kPiece;
                return handedOut < kEndless;
            },
            [&](std::int64_t, HistoryManifest::Item&&) {
                ++handed;
                return true;
            },
            limits);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind, test.expected);
        EXPECT_LE(handedOut, test.mostRead + kPiece);
        EXPECT_LE(handed, limits.maxItems);
    }
}

} // namespace history_manifest_test
} // namespace tulvo
