#include "sync/RecordMapper.h"

#include "syncdata/SyncKey.h"
#include "syncdata/SyncRecordSealing.h"
#include "syncdata/SyncRepsPropertyList.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace tulvo {
namespace recordmappertest {

const QString kClipUUID = QStringLiteral("5D0C2B8E-7A41-4F3E-9B6D-0A1C2E3F4B5A");

SyncItemSnapshot fullSnapshot()
{
    SyncItemSnapshot s;
    s.syncUUID = kClipUUID;
    s.kind = QStringLiteral("image");
    s.subkind = QStringLiteral("screenshot");
    s.sourceBundle = QStringLiteral("org.gimp.GIMP");
    s.sourceName = QStringLiteral("GIMP");
    s.preview = QStringLiteral("Caf\u00e9 \U0001F600 preview");
    s.plainText = QStringLiteral("plain\ntext");
    s.contentHash = QStringLiteral("c0ffee");
    s.byteSize = (std::int64_t(1) << 53) + 3; // beyond what a double holds exactly
    s.isSnippet = true;
    s.snippetOrder = -4;
    s.customTitle = QStringLiteral("Title");
    s.manualCategoryID = QStringLiteral("CAT-1");
    s.snippetFolderID = QStringLiteral("FOLDER-1");
    s.snippetAbbreviation = QStringLiteral(";sig");
    s.snippetExpansionEnabled = true;
    s.ocrText = QStringLiteral("recognized");
    s.ocrStatus = SyncOCRStatus::done;
    s.createdAt = 1734567890.123456;
    s.updatedAt = 1734567990.5;
    s.lastUsedAt = 1734568000.25;
    s.deletedAt = 1734569000.75;
    s.originDevice = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001");
    s.clocks = SyncClocks{1734567900.5, 1734567950.25, 1734569000.75};
    s.reps = {{QStringLiteral("public.png"), QByteArray("\x89PNG\r\n\0\x01", 8), false},
              {QStringLiteral("public.utf8-plain-text"), "plain", true}};
    s.contentComplete = false;
    s.thumbPNG = QByteArray("\x89PNG thumb\0", 11);
    s.assetKey = QByteArray(32, '\x5a');
    s.assetState = SyncAssetState::uploaded;
    s.assetByteSize = 123456789;
    return s;
}

// Only what a record cannot do without.
SyncItemSnapshot minimalSnapshot()
{
    SyncItemSnapshot s;
    s.syncUUID = kClipUUID;
    s.kind = QStringLiteral("text");
    s.preview = QString();
    s.contentHash = QStringLiteral("h");
    s.createdAt = 0;
    s.updatedAt = 10;
    s.lastUsedAt = 10;
    s.originDevice = QStringLiteral("device");
    s.contentComplete = true;
    return s;
}

CloudRecord writtenClipRecord(const SyncItemSnapshot& snapshot, const SyncKey& key)
{
    CloudRecord record = RecordMapper::newRecord(snapshot.syncUUID);
    RecordMapper::populate(record, snapshot, key);
    return record;
}

QJsonObject clipValuesOf(const CloudRecord& record, const SyncKey& key)
{
    const auto values =
        SyncRecordSealing::open(record.sealed, {record.zone, record.recordType, record.recordName}, key);
    EXPECT_TRUE(values.has_value());
    return values.value_or(QJsonObject());
}

// The record another device would have written with these values.
CloudRecord recordWithValues(const QJsonObject& values, const SyncKey& key)
{
    CloudRecord record = RecordMapper::newRecord(kClipUUID);
    record.plainFields.insert(u"schemaVersion", 1);
    record.sealed = SyncRecordSealing::seal(values, {record.zone, record.recordType, record.recordName}, key);
    return record;
}

} // namespace recordmappertest

using namespace recordmappertest;

TEST(RecordMapperTest, SnapshotsRoundTrip)
{
    const SyncKey key = SyncKey::generate();
    SyncItemSnapshot other = fullSnapshot();
    other.isSnippet = false;
    other.snippetExpansionEnabled = false;
    other.contentComplete = true;
    other.assetState = SyncAssetState::pending;
    for (const SyncItemSnapshot& snapshot : {fullSnapshot(), minimalSnapshot(), other}) {
        const CloudRecord record = writtenClipRecord(snapshot, key);
        EXPECT_EQ(record.zone, u"ClipHistory");
        EXPECT_EQ(record.recordType, u"ClipItem");
        EXPECT_EQ(record.recordName, kClipUUID);
        EXPECT_TRUE(record.changeTag.isEmpty());
        // The server reads the schema version and nothing else.
        EXPECT_EQ(record.plainFields, (QJsonObject{{"schemaVersion", 1}}));
        EXPECT_FALSE(record.sealed.contains("c0ffee"));
        EXPECT_EQ(RecordMapper::snapshot(record, key), snapshot) << snapshot.kind.toStdString();
    }
}

TEST(RecordMapperTest, WritesTheWireForm)
{
    const SyncKey key = SyncKey::generate();
    const SyncItemSnapshot full = fullSnapshot();
    const QJsonObject values = clipValuesOf(writtenClipRecord(full, key), key);
    EXPECT_EQ(values.value(u"isSnippet"), QJsonValue(1));
    EXPECT_EQ(values.value(u"snippetExpansionEnabled"), QJsonValue(1));
    EXPECT_EQ(values.value(u"contentComplete"), QJsonValue(0));
    EXPECT_EQ(values.value(u"byteSize").toInteger(), full.byteSize);
    EXPECT_EQ(values.value(u"createdAt").toDouble(), full.createdAt);
    EXPECT_EQ(values.value(u"fieldClocks").toString(), full.clocks.encoded());
    EXPECT_EQ(QByteArray::fromBase64(values.value(u"assetKey").toString().toLatin1()), full.assetKey);
    EXPECT_EQ(
        SyncRepsPropertyList::decode(QByteArray::fromBase64(values.value(u"reps").toString().toLatin1())),
        full.reps);
    EXPECT_EQ(values.size(), 29);

    // Absent optionals, no representations and no clocks leave their keys out; false is 0.
    const QJsonObject minimal = clipValuesOf(writtenClipRecord(minimalSnapshot(), key), key);
    for (const char* absent :
         {"subkind", "sourceBundle", "sourceName", "plainText", "snippetOrder", "customTitle",
          "manualCategoryID", "snippetFolderID", "snippetAbbreviation", "ocrText", "deletedAt", "fieldClocks",
          "reps", "thumb", "assetKey", "assetByteSize"})
        EXPECT_FALSE(minimal.contains(QLatin1StringView(absent))) << absent;
    EXPECT_EQ(minimal.value(u"isSnippet"), QJsonValue(0));
    EXPECT_EQ(minimal.value(u"snippetExpansionEnabled"), QJsonValue(0));
    EXPECT_EQ(minimal.value(u"contentComplete"), QJsonValue(1));
    EXPECT_EQ(minimal.value(u"preview"), QJsonValue(QString()));
}

TEST(RecordMapperTest, AnOriginalThisDeviceCannotOpenGoesOutAsUploaded)
{
    const SyncKey key = SyncKey::generate();
    const std::pair<int, int> states[] = {
        {SyncAssetState::pending, 0}, {SyncAssetState::uploaded, 1}, {SyncAssetState::undecryptable, 1}};
    for (const auto& [state, wire] : states) {
        SyncItemSnapshot snapshot = fullSnapshot();
        snapshot.assetState = state;
        const CloudRecord record = writtenClipRecord(snapshot, key);
        EXPECT_EQ(clipValuesOf(record, key).value(u"assetState"), QJsonValue(wire)) << state;
        EXPECT_EQ(RecordMapper::snapshot(record, key)->assetState, wire) << state;
    }
}

// A record restored from its system fields is rewritten key by key: a value that became absent goes,
// a key this version does not know stays.
TEST(RecordMapperTest, RewritingARecordClearsAbsentValuesAndKeepsOthers)
{
    const SyncKey key = SyncKey::generate();
    CloudRecord record = writtenClipRecord(fullSnapshot(), key);
    QJsonObject values = clipValuesOf(record, key);
    values.insert(u"laterField", QStringLiteral("kept"));
    record.sealed = SyncRecordSealing::seal(values, {record.zone, record.recordType, record.recordName}, key);
    record.changeTag = "tag-7";
    record.plainFields.insert(u"schemaVersion", 0);

    const SyncItemSnapshot revived = minimalSnapshot();
    RecordMapper::populate(record, revived, key);
    const QJsonObject rewritten = clipValuesOf(record, key);
    EXPECT_FALSE(rewritten.contains(u"deletedAt"));
    EXPECT_FALSE(rewritten.contains(u"reps"));
    EXPECT_FALSE(rewritten.contains(u"customTitle"));
    EXPECT_EQ(rewritten.value(u"laterField"), QJsonValue(QStringLiteral("kept")));
    EXPECT_EQ(record.changeTag, "tag-7");
    EXPECT_EQ(record.plainFields.value(u"schemaVersion"), QJsonValue(1));
    EXPECT_EQ(RecordMapper::snapshot(record, key), revived);

    // Values sealed under another key cannot be kept, and the record is written afresh.
    CloudRecord foreign = writtenClipRecord(fullSnapshot(), SyncKey::generate());
    RecordMapper::populate(foreign, revived, key);
    EXPECT_EQ(RecordMapper::snapshot(foreign, key), revived);
}

TEST(RecordMapperTest, MissingOrMistypedValuesTakeTheirDefaults)
{
    const SyncKey key = SyncKey::generate();
    const SyncItemSnapshot full = fullSnapshot();
    const QJsonObject complete = clipValuesOf(writtenClipRecord(full, key), key);

    struct Case {
        const char* key;
        std::optional<QJsonValue> value; // nothing: the key is removed
        std::function<void(SyncItemSnapshot&)> expect;
    };
    std::vector<Case> cases = {
        {"byteSize", std::nullopt, [](SyncItemSnapshot& s) { s.byteSize = 0; }},
        {"byteSize", QJsonValue("12"), [](SyncItemSnapshot& s) { s.byteSize = 0; }},
        {"byteSize", QJsonValue(1.5), [](SyncItemSnapshot& s) { s.byteSize = 0; }},
        {"byteSize", QJsonValue(0), [](SyncItemSnapshot& s) { s.byteSize = 0; }},
        {"byteSize", QJsonValue(1.0), [](SyncItemSnapshot& s) { s.byteSize = 1; }},
        {"isSnippet", std::nullopt, [](SyncItemSnapshot& s) { s.isSnippet = false; }},
        {"isSnippet", QJsonValue(0), [](SyncItemSnapshot& s) { s.isSnippet = false; }},
        {"isSnippet", QJsonValue(2), [](SyncItemSnapshot&) {}},
        {"isSnippet", QJsonValue(-1), [](SyncItemSnapshot&) {}},
        {"isSnippet", QJsonValue(true), [](SyncItemSnapshot& s) { s.isSnippet = false; }},
        {"isSnippet", QJsonValue("1"), [](SyncItemSnapshot& s) { s.isSnippet = false; }},
        {"snippetExpansionEnabled", std::nullopt,
         [](SyncItemSnapshot& s) { s.snippetExpansionEnabled = false; }},
        {"snippetExpansionEnabled", QJsonValue(0.5),
         [](SyncItemSnapshot& s) { s.snippetExpansionEnabled = false; }},
        {"snippetOrder", std::nullopt, [](SyncItemSnapshot& s) { s.snippetOrder.reset(); }},
        {"snippetOrder", QJsonValue(2.5), [](SyncItemSnapshot& s) { s.snippetOrder.reset(); }},
        {"ocrStatus", std::nullopt, [](SyncItemSnapshot& s) { s.ocrStatus = 0; }},
        {"ocrStatus", QJsonValue("1"), [](SyncItemSnapshot& s) { s.ocrStatus = 0; }},
        {"ocrStatus", QJsonValue(qint64(1) << 40), [](SyncItemSnapshot& s) { s.ocrStatus = 0; }},
        {"lastUsedAt", std::nullopt, [](SyncItemSnapshot& s) { s.lastUsedAt = s.updatedAt; }},
        {"lastUsedAt", QJsonValue("yesterday"), [](SyncItemSnapshot& s) { s.lastUsedAt = s.updatedAt; }},
        {"deletedAt", std::nullopt, [](SyncItemSnapshot& s) { s.deletedAt.reset(); }},
        {"deletedAt", QJsonValue(QJsonValue::Null), [](SyncItemSnapshot& s) { s.deletedAt.reset(); }},
        {"originDevice", std::nullopt,
         [](SyncItemSnapshot& s) { s.originDevice = QStringLiteral("unknown-device"); }},
        {"originDevice", QJsonValue(7),
         [](SyncItemSnapshot& s) { s.originDevice = QStringLiteral("unknown-device"); }},
        {"fieldClocks", std::nullopt, [](SyncItemSnapshot& s) { s.clocks = {}; }},
        {"fieldClocks", QJsonValue(5), [](SyncItemSnapshot& s) { s.clocks = {}; }},
        {"fieldClocks", QJsonValue("{broken"), [](SyncItemSnapshot& s) { s.clocks = {}; }},
        {"contentComplete", std::nullopt, [](SyncItemSnapshot& s) { s.contentComplete = true; }},
        {"contentComplete", QJsonValue(1), [](SyncItemSnapshot& s) { s.contentComplete = true; }},
        {"contentComplete", QJsonValue("0"), [](SyncItemSnapshot& s) { s.contentComplete = true; }},
        {"contentComplete", QJsonValue(false), [](SyncItemSnapshot& s) { s.contentComplete = true; }},
        {"reps", std::nullopt, [](SyncItemSnapshot& s) { s.reps.clear(); }},
        {"reps", QJsonValue(3), [](SyncItemSnapshot& s) { s.reps.clear(); }},
        {"reps", QJsonValue("not base64!"), [](SyncItemSnapshot& s) { s.reps.clear(); }},
        {"reps", QJsonValue(QString::fromLatin1(QByteArray("bplist00 but no list").toBase64())),
         [](SyncItemSnapshot& s) { s.reps.clear(); }},
        {"thumb", std::nullopt, [](SyncItemSnapshot& s) { s.thumbPNG.reset(); }},
        {"thumb", QJsonValue("%%%"), [](SyncItemSnapshot& s) { s.thumbPNG.reset(); }},
        {"thumb", QJsonValue(QStringLiteral("\u00e9\u00e9\u00e9\u00e9")),
         [](SyncItemSnapshot& s) { s.thumbPNG.reset(); }},
        {"thumb", QJsonValue(""), [](SyncItemSnapshot& s) { s.thumbPNG = QByteArray(); }},
        {"assetKey", std::nullopt, [](SyncItemSnapshot& s) { s.assetKey.reset(); }},
        {"assetKey", QJsonValue(QJsonArray()), [](SyncItemSnapshot& s) { s.assetKey.reset(); }},
        {"assetState", std::nullopt, [](SyncItemSnapshot& s) { s.assetState = 0; }},
        {"assetState", QJsonValue("1"), [](SyncItemSnapshot& s) { s.assetState = 0; }},
        {"assetByteSize", std::nullopt, [](SyncItemSnapshot& s) { s.assetByteSize.reset(); }},
        {"assetByteSize", QJsonValue("5"), [](SyncItemSnapshot& s) { s.assetByteSize.reset(); }},
    };
    // The optional texts all read as absent when missing or not text.
    using Text = std::optional<QString> SyncItemSnapshot::*;
    const std::pair<const char*, Text> texts[] = {
        {"subkind", &SyncItemSnapshot::subkind},
        {"sourceBundle", &SyncItemSnapshot::sourceBundle},
        {"sourceName", &SyncItemSnapshot::sourceName},
        {"plainText", &SyncItemSnapshot::plainText},
        {"customTitle", &SyncItemSnapshot::customTitle},
        {"manualCategoryID", &SyncItemSnapshot::manualCategoryID},
        {"snippetFolderID", &SyncItemSnapshot::snippetFolderID},
        {"snippetAbbreviation", &SyncItemSnapshot::snippetAbbreviation},
        {"ocrText", &SyncItemSnapshot::ocrText},
    };
    for (const auto& [name, field] : texts) {
        const auto clear = [field](SyncItemSnapshot& s) { (s.*field).reset(); };
        cases.push_back({name, std::nullopt, clear});
        cases.push_back({name, QJsonValue(42), clear});
    }

    for (const Case& c : cases) {
        QJsonObject values = complete;
        if (c.value)
            values.insert(QLatin1StringView(c.key), *c.value);
        else
            values.remove(QLatin1StringView(c.key));
        SyncItemSnapshot expected = full;
        c.expect(expected);
        EXPECT_EQ(RecordMapper::snapshot(recordWithValues(values, key), key), expected)
            << c.key << " = "
            << (c.value ? QJsonDocument(QJsonArray{*c.value}).toJson().toStdString() : "missing");
    }
}

TEST(RecordMapperTest, RecordsThatCannotBeReadGiveNoSnapshot)
{
    const SyncKey key = SyncKey::generate();
    const QJsonObject complete = clipValuesOf(writtenClipRecord(fullSnapshot(), key), key);

    // Required values, missing or of another type.
    const std::pair<const char*, std::optional<QJsonValue>> required[] = {
        {"kind", std::nullopt},        {"kind", QJsonValue(1)},
        {"preview", std::nullopt},     {"preview", QJsonValue(QJsonValue::Null)},
        {"contentHash", std::nullopt}, {"contentHash", QJsonValue(QJsonObject())},
        {"createdAt", std::nullopt},   {"createdAt", QJsonValue("2024-12-18T10:00:00Z")},
        {"updatedAt", std::nullopt},   {"updatedAt", QJsonValue(true)},
    };
    for (const auto& [name, value] : required) {
        QJsonObject values = complete;
        if (value)
            values.insert(QLatin1StringView(name), *value);
        else
            values.remove(QLatin1StringView(name));
        const auto read = RecordMapper::snapshot(recordWithValues(values, key), key);
        ASSERT_FALSE(read.has_value()) << name;
        EXPECT_EQ(read.error(), SyncRecordReadError::incomplete) << name;
    }

    const CloudRecord record = writtenClipRecord(fullSnapshot(), key);
    struct Case {
        const char* name;
        std::function<void(CloudRecord&)> change;
        SyncRecordReadError error;
    };
    const Case cases[] = {
        {"an asset record", [](CloudRecord& r) { r.recordType = QStringLiteral("ClipAsset"); },
         SyncRecordReadError::otherKind},
        {"a device record", [](CloudRecord& r) { r.recordType = QStringLiteral("SyncDevice"); },
         SyncRecordReadError::otherKind},
        {"sealed for another clip",
         [](CloudRecord& r) { r.recordName = QStringLiteral("0E8B3A5C-1D2F-4A6B-9C7D-8E9F0A1B2C3D"); },
         SyncRecordReadError::unopenable},
        {"sealed for another zone", [](CloudRecord& r) { r.zone = QStringLiteral("ClipAssets"); },
         SyncRecordReadError::unopenable},
        {"sealed under another key",
         [](CloudRecord& r) { r.sealed = writtenClipRecord(fullSnapshot(), SyncKey::generate()).sealed; },
         SyncRecordReadError::unopenable},
        {"altered", [](CloudRecord& r) { r.sealed[30] = char(r.sealed[30] ^ 1); },
         SyncRecordReadError::unopenable},
        {"cut short", [](CloudRecord& r) { r.sealed.chop(1); }, SyncRecordReadError::unopenable},
        {"no values at all", [](CloudRecord& r) { r.sealed.clear(); }, SyncRecordReadError::unopenable},
    };
    for (const Case& c : cases) {
        CloudRecord changed = record;
        c.change(changed);
        const auto read = RecordMapper::snapshot(changed, key);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error(), c.error) << c.name;
    }
}

} // namespace tulvo
