#include "sync/RecordMapper.h"

#include "sync/SyncConfig.h"
#include "syncdata/SyncKey.h"
#include "syncdata/SyncRecordSealing.h"
#include "syncdata/SyncRepsPropertyList.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace tulvo {

namespace SyncRecordValues {

namespace {

SyncRecordAddress addressOf(const CloudRecord& record)
{
    return {record.zone, record.recordType, record.recordName};
}

} // namespace

SyncRecordRead<QJsonObject> open(const CloudRecord& record, const SyncKey& key)
{
    auto values = SyncRecordSealing::open(record.sealed, addressOf(record), key);
    if (!values) return std::unexpected(SyncRecordReadError::unopenable);
    return std::move(*values);
}

QJsonObject existing(const CloudRecord& record, const SyncKey& key)
{
    if (record.sealed.isEmpty()) return {};
    return open(record, key).value_or(QJsonObject());
}

void seal(CloudRecord& record, const QJsonObject& values, const SyncKey& key)
{
    record.sealed = SyncRecordSealing::seal(values, addressOf(record), key);
}

std::optional<QString> string(const QJsonObject& values, QStringView key)
{
    const QJsonValue value = values.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<std::int64_t> integer(const QJsonObject& values, QStringView key)
{
    const QJsonValue value = values.value(key);
    if (!value.isDouble()) return std::nullopt;
    // toInteger gives its fallback for a fraction or a number beyond 64 bits: two fallbacks that
    // differ tell that case from a stored integer equal to one of them.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1)) return std::nullopt;
    return first;
}

std::optional<TimePoint> date(const QJsonObject& values, QStringView key)
{
    const QJsonValue value = values.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

std::optional<QByteArray> bytes(const QJsonObject& values, QStringView key)
{
    const QJsonValue value = values.value(key);
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::move(decoded.decoded);
}

bool flag(const QJsonObject& values, QStringView key)
{
    const auto value = integer(values, key);
    return value && *value != 0;
}

void setString(QJsonObject& values, QStringView key, const std::optional<QString>& value)
{
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
}

void setInteger(QJsonObject& values, QStringView key, std::optional<std::int64_t> value)
{
    if (value)
        values.insert(key, qint64(*value));
    else
        values.remove(key);
}

void setDate(QJsonObject& values, QStringView key, std::optional<TimePoint> value)
{
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
}

void setBytes(QJsonObject& values, QStringView key, const std::optional<QByteArray>& value)
{
    if (value)
        values.insert(key, QString::fromLatin1(value->toBase64(QByteArray::Base64Encoding)));
    else
        values.remove(key);
}

void setFlag(QJsonObject& values, QStringView key, bool value)
{
    values.insert(key, qint64(value ? 1 : 0));
}

} // namespace SyncRecordValues

namespace RecordMapper {

namespace {

namespace Key {
constexpr QStringView schemaVersion = u"schemaVersion";
constexpr QStringView kind = u"kind";
constexpr QStringView subkind = u"subkind";
constexpr QStringView sourceBundle = u"sourceBundle";
constexpr QStringView sourceName = u"sourceName";
constexpr QStringView preview = u"preview";
constexpr QStringView plainText = u"plainText";
constexpr QStringView contentHash = u"contentHash";
constexpr QStringView byteSize = u"byteSize";
constexpr QStringView isSnippet = u"isSnippet";
constexpr QStringView snippetOrder = u"snippetOrder";
constexpr QStringView customTitle = u"customTitle";
constexpr QStringView manualCategoryID = u"manualCategoryID";
constexpr QStringView snippetFolderID = u"snippetFolderID";
constexpr QStringView snippetAbbreviation = u"snippetAbbreviation";
constexpr QStringView snippetExpansionEnabled = u"snippetExpansionEnabled";
constexpr QStringView ocrText = u"ocrText";
constexpr QStringView ocrStatus = u"ocrStatus";
constexpr QStringView createdAt = u"createdAt";
constexpr QStringView updatedAt = u"updatedAt";
constexpr QStringView lastUsedAt = u"lastUsedAt";
constexpr QStringView deletedAt = u"deletedAt";
constexpr QStringView originDevice = u"originDevice";
constexpr QStringView fieldClocks = u"fieldClocks";
constexpr QStringView contentComplete = u"contentComplete";
constexpr QStringView reps = u"reps";
constexpr QStringView thumb = u"thumb";
constexpr QStringView assetKey = u"assetKey";
constexpr QStringView assetState = u"assetState";
constexpr QStringView assetByteSize = u"assetByteSize";
} // namespace Key

// The snapshot keeps OCR and asset states as int: a stored number beyond that range is no state.
std::optional<int> smallInteger(const QJsonObject& values, QStringView key)
{
    const auto value = SyncRecordValues::integer(values, key);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

CloudRecord newRecord(const QString& syncUUID)
{
    CloudRecord record;
    record.zone = SyncConfig::historyZoneName.toString();
    record.recordType = recordType.toString();
    record.recordName = syncUUID;
    return record;
}

void populate(CloudRecord& record, const SyncItemSnapshot& snapshot, const SyncKey& key)
{
    using namespace SyncRecordValues;
    record.plainFields.insert(Key::schemaVersion, qint64(schemaVersion));

    QJsonObject values = existing(record, key);
    setString(values, Key::kind, snapshot.kind);
    setString(values, Key::subkind, snapshot.subkind);
    setString(values, Key::sourceBundle, snapshot.sourceBundle);
    setString(values, Key::sourceName, snapshot.sourceName);
    setString(values, Key::preview, snapshot.preview);
    setString(values, Key::plainText, snapshot.plainText);
    setString(values, Key::contentHash, snapshot.contentHash);
    setInteger(values, Key::byteSize, snapshot.byteSize);
    setFlag(values, Key::isSnippet, snapshot.isSnippet);
    setInteger(values, Key::snippetOrder, snapshot.snippetOrder);
    setString(values, Key::customTitle, snapshot.customTitle);
    setString(values, Key::manualCategoryID, snapshot.manualCategoryID);
    setString(values, Key::snippetFolderID, snapshot.snippetFolderID);
    setString(values, Key::snippetAbbreviation, snapshot.snippetAbbreviation);
    setFlag(values, Key::snippetExpansionEnabled, snapshot.snippetExpansionEnabled);
    setString(values, Key::ocrText, snapshot.ocrText);
    setInteger(values, Key::ocrStatus, snapshot.ocrStatus);
    setDate(values, Key::createdAt, snapshot.createdAt);
    setDate(values, Key::updatedAt, snapshot.updatedAt);
    setDate(values, Key::lastUsedAt, snapshot.lastUsedAt);
    setDate(values, Key::deletedAt, snapshot.deletedAt);
    setString(values, Key::originDevice, snapshot.originDevice);
    setString(values, Key::fieldClocks, snapshot.clocks.encoded());
    setFlag(values, Key::contentComplete, snapshot.contentComplete);
    std::optional<QByteArray> reps;
    if (!snapshot.reps.empty()) reps = SyncRepsPropertyList::encode(snapshot.reps);
    setBytes(values, Key::reps, reps);
    setBytes(values, Key::thumb, snapshot.thumbPNG);
    setBytes(values, Key::assetKey, snapshot.assetKey);
    // Other devices still see an original this device cannot open as uploaded.
    const int assetState =
        snapshot.assetState == SyncAssetState::undecryptable ? SyncAssetState::uploaded : snapshot.assetState;
    setInteger(values, Key::assetState, assetState);
    setInteger(values, Key::assetByteSize, snapshot.assetByteSize);

    seal(record, values, key);
}

SyncRecordRead<SyncItemSnapshot> snapshot(const CloudRecord& record, const SyncKey& key)
{
    using namespace SyncRecordValues;
    if (record.recordType != recordType) return std::unexpected(SyncRecordReadError::otherKind);
    const auto opened = open(record, key);
    if (!opened) return std::unexpected(opened.error());
    const QJsonObject& values = *opened;

    const auto kind = string(values, Key::kind);
    const auto preview = string(values, Key::preview);
    const auto contentHash = string(values, Key::contentHash);
    const auto createdAt = date(values, Key::createdAt);
    const auto updatedAt = date(values, Key::updatedAt);
    if (!kind || !preview || !contentHash || !createdAt || !updatedAt)
        return std::unexpected(SyncRecordReadError::incomplete);

    SyncItemSnapshot result;
    result.syncUUID = record.recordName;
    result.kind = *kind;
    result.subkind = string(values, Key::subkind);
    result.sourceBundle = string(values, Key::sourceBundle);
    result.sourceName = string(values, Key::sourceName);
    result.preview = *preview;
    result.plainText = string(values, Key::plainText);
    result.contentHash = *contentHash;
    result.byteSize = integer(values, Key::byteSize).value_or(0);
    result.isSnippet = flag(values, Key::isSnippet);
    result.snippetOrder = integer(values, Key::snippetOrder);
    result.customTitle = string(values, Key::customTitle);
    result.manualCategoryID = string(values, Key::manualCategoryID);
    result.snippetFolderID = string(values, Key::snippetFolderID);
    result.snippetAbbreviation = string(values, Key::snippetAbbreviation);
    result.snippetExpansionEnabled = flag(values, Key::snippetExpansionEnabled);
    result.ocrText = string(values, Key::ocrText);
    result.ocrStatus = smallInteger(values, Key::ocrStatus).value_or(SyncOCRStatus::pending);
    result.createdAt = *createdAt;
    result.updatedAt = *updatedAt;
    result.lastUsedAt = date(values, Key::lastUsedAt).value_or(*updatedAt);
    result.deletedAt = date(values, Key::deletedAt);
    result.originDevice = string(values, Key::originDevice).value_or(unknownDevice.toString());
    result.clocks = SyncClocks::decode(string(values, Key::fieldClocks));
    // Only an explicit 0 says the representations are not the whole content.
    const auto contentComplete = integer(values, Key::contentComplete);
    result.contentComplete = !contentComplete || *contentComplete != 0;
    if (const auto reps = bytes(values, Key::reps))
        result.reps = SyncRepsPropertyList::decode(*reps).value_or(std::vector<SyncRep>());
    result.thumbPNG = bytes(values, Key::thumb);
    result.assetKey = bytes(values, Key::assetKey);
    result.assetState = smallInteger(values, Key::assetState).value_or(SyncAssetState::pending);
    result.assetByteSize = integer(values, Key::assetByteSize);
    return result;
}

} // namespace RecordMapper

} // namespace tulvo
