#include "sync/AuxRecordMapper.h"

#include "syncdata/SyncKey.h"
#include "syncdata/SyncRecordSealing.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace tulvo {
namespace auxrecordmappertest {

const QString kHistoryZone = QStringLiteral("ClipHistory");

// A record as another device (or the server) may hand it over, its values sealed for its own address.
CloudRecord sealedRecord(const QString& type, const QString& name, const QJsonObject& values,
                         const SyncKey& key)
{
    CloudRecord record;
    record.zone = kHistoryZone;
    record.recordType = type;
    record.recordName = name;
    record.sealed = SyncRecordSealing::seal(values, {kHistoryZone, type, name}, key);
    return record;
}

QJsonObject sealedValuesOf(const CloudRecord& record, const SyncKey& key)
{
    const auto values =
        SyncRecordSealing::open(record.sealed, {record.zone, record.recordType, record.recordName}, key);
    EXPECT_TRUE(values.has_value());
    return values.value_or(QJsonObject());
}

template <typename T> SyncRecordReadError errorOf(const SyncRecordRead<T>& read)
{
    EXPECT_FALSE(read.has_value());
    return read.has_value() ? SyncRecordReadError{} : read.error();
}

} // namespace auxrecordmappertest

using namespace auxrecordmappertest;

TEST(AuxRecordMapperTest, RecordsRoundTrip)
{
    const SyncKey key = SyncKey::generate();

    const SnippetFolder folder{QStringLiteral("F-1"), QStringLiteral("Work"), 7, 1734567890.25};
    const CloudRecord folderRecord = AuxRecordMapper::record(folder, kHistoryZone, std::nullopt, key);
    EXPECT_EQ(folderRecord.recordType, u"SyncSnippetFolder");
    EXPECT_EQ(folderRecord.recordName, u"snippetfolder-F-1");
    EXPECT_EQ(folderRecord.zone, kHistoryZone);
    EXPECT_TRUE(folderRecord.plainFields.isEmpty());
    EXPECT_EQ(sealedValuesOf(folderRecord, key),
              (QJsonObject{{"name", "Work"}, {"sortOrder", 7}, {"updatedAt", 1734567890.25}}));
    EXPECT_EQ(AuxRecordMapper::snippetFolder(folderRecord, key), folder);

    for (const std::optional<QString>& tint :
         {std::optional<QString>(QStringLiteral("#FF8800")), std::optional<QString>()}) {
        const SyncedCategory category{QStringLiteral("C-9"), QStringLiteral("Links"), QStringLiteral("link"),
                                      tint, 1734567000.5};
        const CloudRecord record = AuxRecordMapper::record(category, kHistoryZone, std::nullopt, key);
        EXPECT_EQ(record.recordType, u"SyncCategory");
        EXPECT_EQ(record.recordName, u"category-C-9");
        EXPECT_EQ(sealedValuesOf(record, key).contains(u"tint"), tint.has_value());
        EXPECT_EQ(AuxRecordMapper::category(record, key), category);
    }

    const SyncDeviceInfo device{QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001"),
                                QStringLiteral("Desk"), QStringLiteral("2.4.1"), 1734560000};
    const CloudRecord deviceRecord = AuxRecordMapper::record(device, kHistoryZone, std::nullopt, key);
    EXPECT_EQ(deviceRecord.recordType, u"SyncDevice");
    EXPECT_EQ(deviceRecord.recordName, u"device-0A1B2C3D-0000-4000-8000-000000000001");
    EXPECT_EQ(sealedValuesOf(deviceRecord, key),
              (QJsonObject{{"name", "Desk"}, {"appVersion", "2.4.1"}, {"lastSeenAt", 1734560000}}));
    EXPECT_EQ(AuxRecordMapper::deviceInfo(deviceRecord, key), device);

    const SyncedPolicy policy{QStringLiteral("30"), QStringLiteral("500"), 1734500000.75};
    const CloudRecord policyRecord = AuxRecordMapper::record(policy, kHistoryZone, std::nullopt, key);
    EXPECT_EQ(policyRecord.recordType, u"SyncPolicy");
    EXPECT_EQ(policyRecord.recordName, u"global-policy");
    EXPECT_EQ(sealedValuesOf(policyRecord, key),
              (QJsonObject{{"retentionAge", "30"}, {"retentionCount", "500"}, {"updatedAt", 1734500000.75}}));
    EXPECT_EQ(AuxRecordMapper::policy(policyRecord, key), policy);
}

// A base record keeps its address, change tag and the keys the writer does not set; an absent tint
// removes the one it had.
TEST(AuxRecordMapperTest, WritingOntoABaseRecord)
{
    const SyncKey key = SyncKey::generate();
    CloudRecord base =
        sealedRecord(QStringLiteral("SyncCategory"), QStringLiteral("category-C-9"),
                     QJsonObject{{"name", "Old"}, {"tint", "#00FF00"}, {"laterField", 3}}, key);
    base.changeTag = "tag-3";
    const SyncedCategory category{QStringLiteral("C-9"), QStringLiteral("Links"), QStringLiteral("link"),
                                  std::nullopt, 1734567000.5};
    const CloudRecord record = AuxRecordMapper::record(category, QStringLiteral("elsewhere"), base, key);
    EXPECT_EQ(record.zone, kHistoryZone);
    EXPECT_EQ(record.recordName, u"category-C-9");
    EXPECT_EQ(record.changeTag, "tag-3");
    EXPECT_EQ(
        sealedValuesOf(record, key),
        (QJsonObject{{"name", "Links"}, {"symbol", "link"}, {"updatedAt", 1734567000.5}, {"laterField", 3}}));
    EXPECT_EQ(AuxRecordMapper::category(record, key), category);

    // A base restored without values is filled afresh.
    CloudRecord bare = base;
    bare.sealed.clear();
    EXPECT_EQ(AuxRecordMapper::category(AuxRecordMapper::record(category, kHistoryZone, bare, key), key),
              category);
}

TEST(AuxRecordMapperTest, SnippetFolderNamesAreNormalised)
{
    const SyncKey key = SyncKey::generate();
    const auto folderNamed = [&](const QJsonValue& name) {
        return AuxRecordMapper::snippetFolder(
            sealedRecord(QStringLiteral("SyncSnippetFolder"), QStringLiteral("snippetfolder-F-2"),
                         QJsonObject{{"name", name}, {"sortOrder", 3}, {"updatedAt", 100}}, key),
            key);
    };
    const SnippetFolder trimmed{QStringLiteral("F-2"), QStringLiteral("Mail replies"), 3, 100};
    EXPECT_EQ(folderNamed(QStringLiteral("  Mail replies \n")), trimmed);
    EXPECT_EQ(errorOf(folderNamed(QStringLiteral(" \n\t \r\n"))), SyncRecordReadError::incomplete);
    EXPECT_EQ(errorOf(folderNamed(QStringLiteral(""))), SyncRecordReadError::incomplete);
    EXPECT_EQ(errorOf(folderNamed(QJsonValue(5))), SyncRecordReadError::incomplete);
}

TEST(AuxRecordMapperTest, MissingOrMistypedValuesTakeTheirDefaults)
{
    const SyncKey key = SyncKey::generate();
    const QString folderType = QStringLiteral("SyncSnippetFolder");
    const QString folderName = QStringLiteral("snippetfolder-F-3");
    const SnippetFolder bareFolder{QStringLiteral("F-3"), QStringLiteral("Notes"), 0,
                                   AuxRecordMapper::distantPast};
    EXPECT_EQ(
        AuxRecordMapper::snippetFolder(sealedRecord(folderType, folderName, {{"name", "Notes"}}, key), key),
        bareFolder);
    EXPECT_EQ(AuxRecordMapper::snippetFolder(
                  sealedRecord(folderType, folderName,
                               {{"name", "Notes"}, {"sortOrder", "4"}, {"updatedAt", "today"}}, key),
                  key),
              bareFolder);
    EXPECT_EQ(AuxRecordMapper::snippetFolder(
                  sealedRecord(folderType, folderName, {{"name", "Notes"}, {"sortOrder", 4.5}}, key), key),
              bareFolder);

    const QString categoryType = QStringLiteral("SyncCategory");
    const SyncedCategory bareCategory{QStringLiteral("C-1"), QStringLiteral("Code"), QStringLiteral("folder"),
                                      std::nullopt, AuxRecordMapper::distantPast};
    for (const QJsonObject& values :
         {QJsonObject{{"name", "Code"}},
          QJsonObject{{"name", "Code"}, {"symbol", 1}, {"tint", false}, {"updatedAt", "x"}}})
        EXPECT_EQ(AuxRecordMapper::category(
                      sealedRecord(categoryType, QStringLiteral("category-C-1"), values, key), key),
                  bareCategory);
    EXPECT_EQ(errorOf(AuxRecordMapper::category(sealedRecord(categoryType, QStringLiteral("category-C-1"),
                                                             {{"name", 1}, {"symbol", "s"}}, key),
                                                key)),
              SyncRecordReadError::incomplete);

    // A device entry needs no values at all; its id comes from the record name.
    const QString deviceType = QStringLiteral("SyncDevice");
    const SyncDeviceInfo bareDevice{QStringLiteral("D-7"), QStringLiteral("Mac"), QString(),
                                    AuxRecordMapper::distantPast};
    for (const QJsonObject& values :
         {QJsonObject(), QJsonObject{{"name", 3}, {"appVersion", QJsonValue::Null}, {"lastSeenAt", "now"}}})
        EXPECT_EQ(AuxRecordMapper::deviceInfo(
                      sealedRecord(deviceType, QStringLiteral("device-D-7"), values, key), key),
                  bareDevice);

    // The policy needs all three values; its record name is not looked at.
    const QString policyType = QStringLiteral("SyncPolicy");
    const QJsonObject policyValues{{"retentionAge", "7"}, {"retentionCount", "100"}, {"updatedAt", 50}};
    EXPECT_EQ(
        AuxRecordMapper::policy(sealedRecord(policyType, QStringLiteral("any-name"), policyValues, key), key),
        (SyncedPolicy{QStringLiteral("7"), QStringLiteral("100"), 50}));
    const std::pair<const char*, QJsonValue> spoiled[] = {
        {"retentionAge", QJsonValue(7)},
        {"retentionCount", QJsonValue(QJsonValue::Null)},
        {"updatedAt", QJsonValue("yesterday")},
    };
    for (const auto& [name, value] : spoiled) {
        QJsonObject values = policyValues;
        values.insert(QLatin1StringView(name), value);
        EXPECT_EQ(errorOf(AuxRecordMapper::policy(
                      sealedRecord(policyType, QStringLiteral("global-policy"), values, key), key)),
                  SyncRecordReadError::incomplete)
            << name;
        values.remove(QLatin1StringView(name));
        EXPECT_EQ(errorOf(AuxRecordMapper::policy(
                      sealedRecord(policyType, QStringLiteral("global-policy"), values, key), key)),
                  SyncRecordReadError::incomplete)
            << name << " missing";
    }
}

TEST(AuxRecordMapperTest, RecordsOfAnotherKindOrUnopenableGiveNothing)
{
    const SyncKey key = SyncKey::generate();
    const QJsonObject values{{"name", "N"}, {"retentionAge", "1"}, {"retentionCount", "2"}, {"updatedAt", 1}};
    const auto record = [&](const char* type, const char* name) {
        return sealedRecord(QString::fromLatin1(type), QString::fromLatin1(name), values, key);
    };

    // Another type, or the right type under a name without the kind's prefix.
    EXPECT_EQ(errorOf(AuxRecordMapper::snippetFolder(record("SyncCategory", "snippetfolder-1"), key)),
              SyncRecordReadError::otherKind);
    EXPECT_EQ(errorOf(AuxRecordMapper::snippetFolder(record("SyncSnippetFolder", "folder-1"), key)),
              SyncRecordReadError::otherKind);
    EXPECT_EQ(errorOf(AuxRecordMapper::category(record("ClipItem", "category-1"), key)),
              SyncRecordReadError::otherKind);
    EXPECT_EQ(errorOf(AuxRecordMapper::category(record("SyncCategory", "categories-1"), key)),
              SyncRecordReadError::otherKind);
    EXPECT_EQ(errorOf(AuxRecordMapper::deviceInfo(record("SyncPolicy", "device-1"), key)),
              SyncRecordReadError::otherKind);
    EXPECT_EQ(errorOf(AuxRecordMapper::deviceInfo(record("SyncDevice", "Device-1"), key)),
              SyncRecordReadError::otherKind);
    EXPECT_EQ(errorOf(AuxRecordMapper::policy(record("SyncDevice", "global-policy"), key)),
              SyncRecordReadError::otherKind);

    // Values sealed for another record or under another key do not open: a device entry moved to
    // another device's name is refused, not read with that name.
    CloudRecord moved = record("SyncDevice", "device-A");
    moved.recordName = QStringLiteral("device-B");
    EXPECT_EQ(errorOf(AuxRecordMapper::deviceInfo(moved, key)), SyncRecordReadError::unopenable);
    const CloudRecord foreign = record("SyncCategory", "category-1");
    EXPECT_EQ(errorOf(AuxRecordMapper::category(foreign, SyncKey::generate())),
              SyncRecordReadError::unopenable);
    CloudRecord empty = record("SyncPolicy", "global-policy");
    empty.sealed.clear();
    EXPECT_EQ(errorOf(AuxRecordMapper::policy(empty, key)), SyncRecordReadError::unopenable);
    CloudRecord altered = record("SyncSnippetFolder", "snippetfolder-1");
    altered.sealed[altered.sealed.size() - 1] = char(altered.sealed.back() ^ 0x40);
    EXPECT_EQ(errorOf(AuxRecordMapper::snippetFolder(altered, key)), SyncRecordReadError::unopenable);
}

} // namespace tulvo
