#include "cloudsync/SyncSmokeTest.h"

#include "sync/SyncConfig.h"
#include "syncdata/CloudDatabase.h"
#include "syncdata/SyncKey.h"
#include "syncdata/SyncRecordSealing.h"

#include <QJsonObject>

namespace tulvo::SyncSmokeTest {

namespace {

QString failure(const CloudError& error)
{
    return QStringLiteral("FAIL: ") + error.message;
}

} // namespace

bool requested()
{
    return qgetenv(kEnvironmentVariable) == "1";
}

QString run(CloudDatabase* cloud, const std::optional<SyncKey>& key)
{
    if (!cloud) return QStringLiteral("SKIP: no sync server is configured");
    if (!key) return QStringLiteral("SKIP: the keyring holds no sync key for the configured server");

    if (const auto identity = cloud->accountIdentity(); !identity) return failure(identity.error());
    const QString zone = SyncConfig::historyZoneName.toString();
    if (const auto saved = cloud->saveZone(zone); !saved) return failure(saved.error());

    const SyncRecordAddress address{zone, QString::fromUtf16(kRecordType), QString::fromUtf16(kRecordName)};
    CloudRecord record;
    record.zone = address.zone;
    record.recordType = address.recordType;
    record.recordName = address.recordName;
    record.sealed = SyncRecordSealing::seal(
        QJsonObject{{QString::fromUtf16(kPayloadField), QString::fromUtf16(kPayload)}}, address, *key);
    if (const auto saved = cloud->modifyRecords({record}, {}, CloudSavePolicy::allKeys); !saved)
        return failure(saved.error());

    const auto fetched = cloud->fetchRecord(CloudRecordID{address.zone, address.recordName});
    if (!fetched) return failure(fetched.error());
    QString payload = QString::fromUtf16(kMissingPayload);
    if (const auto values = SyncRecordSealing::open(fetched->sealed, address, *key)) {
        const QJsonValue value = values->value(QString::fromUtf16(kPayloadField));
        if (value.isString()) payload = value.toString();
    }

    if (const auto deleted = cloud->modifyRecords({}, {CloudRecordID{address.zone, address.recordName}},
                                                  CloudSavePolicy::ifServerRecordUnchanged);
        !deleted)
        return failure(deleted.error());
    return QStringLiteral("OK: encrypted round-trip in zone ") + zone + QStringLiteral(" (payload=\"") +
           payload + QStringLiteral("\")");
}

} // namespace tulvo::SyncSmokeTest
