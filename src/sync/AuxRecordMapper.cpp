#include "sync/AuxRecordMapper.h"

#include "syncdata/SyncKey.h"

namespace tulvo::AuxRecordMapper {

namespace {

namespace Key {
constexpr QStringView name = u"name";
constexpr QStringView sortOrder = u"sortOrder";
constexpr QStringView updatedAt = u"updatedAt";
constexpr QStringView symbol = u"symbol";
constexpr QStringView tint = u"tint";
constexpr QStringView appVersion = u"appVersion";
constexpr QStringView lastSeenAt = u"lastSeenAt";
constexpr QStringView retentionAge = u"retentionAge";
constexpr QStringView retentionCount = u"retentionCount";
} // namespace Key

// The record to fill and the values it already holds.
struct Target {
    CloudRecord record;
    QJsonObject values;
};

Target target(QStringView type, const QString& name, const QString& zone,
              const std::optional<CloudRecord>& base, const SyncKey& key)
{
    if (base) return {*base, SyncRecordValues::existing(*base, key)};
    CloudRecord record;
    record.zone = zone;
    record.recordType = type.toString();
    record.recordName = name;
    return {std::move(record), {}};
}

CloudRecord sealed(Target target, const SyncKey& key)
{
    SyncRecordValues::seal(target.record, target.values, key);
    return std::move(target.record);
}

// The values of a record of `type` whose name starts with `prefix`, when one is given.
SyncRecordRead<QJsonObject> valuesOf(const CloudRecord& record, QStringView type,
                                     std::optional<QStringView> prefix, const SyncKey& key)
{
    if (record.recordType != type || (prefix && !record.recordName.startsWith(*prefix)))
        return std::unexpected(SyncRecordReadError::otherKind);
    return SyncRecordValues::open(record, key);
}

} // namespace

CloudRecord record(const SnippetFolder& folder, const QString& zone, const std::optional<CloudRecord>& base,
                   const SyncKey& key)
{
    using namespace SyncRecordValues;
    Target filled =
        target(snippetFolderRecordType, snippetFolderPrefix.toString() + folder.id, zone, base, key);
    setString(filled.values, Key::name, folder.name);
    setInteger(filled.values, Key::sortOrder, folder.sortOrder);
    setDate(filled.values, Key::updatedAt, folder.updatedAt);
    return sealed(std::move(filled), key);
}

CloudRecord record(const SyncedCategory& category, const QString& zone,
                   const std::optional<CloudRecord>& base, const SyncKey& key)
{
    using namespace SyncRecordValues;
    Target filled = target(categoryRecordType, categoryPrefix.toString() + category.id, zone, base, key);
    setString(filled.values, Key::name, category.name);
    setString(filled.values, Key::symbol, category.symbol);
    setString(filled.values, Key::tint, category.tint);
    setDate(filled.values, Key::updatedAt, category.updatedAt);
    return sealed(std::move(filled), key);
}

CloudRecord record(const SyncDeviceInfo& device, const QString& zone, const std::optional<CloudRecord>& base,
                   const SyncKey& key)
{
    using namespace SyncRecordValues;
    Target filled = target(deviceRecordType, devicePrefix.toString() + device.deviceID, zone, base, key);
    setString(filled.values, Key::name, device.name);
    setString(filled.values, Key::appVersion, device.appVersion);
    setDate(filled.values, Key::lastSeenAt, device.lastSeenAt);
    return sealed(std::move(filled), key);
}

CloudRecord record(const SyncedPolicy& policy, const QString& zone, const std::optional<CloudRecord>& base,
                   const SyncKey& key)
{
    using namespace SyncRecordValues;
    Target filled = target(policyRecordType, policyRecordName.toString(), zone, base, key);
    setString(filled.values, Key::retentionAge, policy.retentionAgeRaw);
    setString(filled.values, Key::retentionCount, policy.retentionCountRaw);
    setDate(filled.values, Key::updatedAt, policy.updatedAt);
    return sealed(std::move(filled), key);
}

SyncRecordRead<SnippetFolder> snippetFolder(const CloudRecord& record, const SyncKey& key)
{
    using namespace SyncRecordValues;
    const auto values = valuesOf(record, snippetFolderRecordType, snippetFolderPrefix, key);
    if (!values) return std::unexpected(values.error());
    const auto named = string(*values, Key::name);
    const auto name = named ? SnippetFolder::normalizedName(*named) : std::nullopt;
    if (!name) return std::unexpected(SyncRecordReadError::incomplete);

    SnippetFolder folder;
    folder.id = record.recordName.mid(snippetFolderPrefix.size());
    folder.name = *name;
    folder.sortOrder = integer(*values, Key::sortOrder).value_or(0);
    folder.updatedAt = date(*values, Key::updatedAt).value_or(distantPast);
    return folder;
}

SyncRecordRead<SyncedCategory> category(const CloudRecord& record, const SyncKey& key)
{
    using namespace SyncRecordValues;
    const auto values = valuesOf(record, categoryRecordType, categoryPrefix, key);
    if (!values) return std::unexpected(values.error());
    const auto name = string(*values, Key::name);
    if (!name) return std::unexpected(SyncRecordReadError::incomplete);

    SyncedCategory category;
    category.id = record.recordName.mid(categoryPrefix.size());
    category.name = *name;
    category.symbol = string(*values, Key::symbol).value_or(defaultCategorySymbol.toString());
    category.tint = string(*values, Key::tint);
    category.updatedAt = date(*values, Key::updatedAt).value_or(distantPast);
    return category;
}

SyncRecordRead<SyncDeviceInfo> deviceInfo(const CloudRecord& record, const SyncKey& key)
{
    using namespace SyncRecordValues;
    const auto values = valuesOf(record, deviceRecordType, devicePrefix, key);
    if (!values) return std::unexpected(values.error());

    SyncDeviceInfo device;
    device.deviceID = record.recordName.mid(devicePrefix.size());
    device.name = string(*values, Key::name).value_or(defaultDeviceName.toString());
    device.appVersion = string(*values, Key::appVersion).value_or(QString());
    device.lastSeenAt = date(*values, Key::lastSeenAt).value_or(distantPast);
    return device;
}

SyncRecordRead<SyncedPolicy> policy(const CloudRecord& record, const SyncKey& key)
{
    using namespace SyncRecordValues;
    const auto values = valuesOf(record, policyRecordType, std::nullopt, key);
    if (!values) return std::unexpected(values.error());
    const auto age = string(*values, Key::retentionAge);
    const auto count = string(*values, Key::retentionCount);
    const auto updatedAt = date(*values, Key::updatedAt);
    if (!age || !count || !updatedAt) return std::unexpected(SyncRecordReadError::incomplete);
    return SyncedPolicy{*age, *count, *updatedAt};
}

} // namespace tulvo::AuxRecordMapper
