#include "platform/postgres/PostgresClientModule.h"

#include "core/ModuleLoader.h"
#include "syncdata/CloudDatabase.h"

#include <utility>

namespace tulvo {

namespace {

// The cloud of a process without the PostgreSQL client: every call fails alike, as a server that
// cannot serve does, with the reason.
class UnavailableCloudDatabase final : public CloudDatabase {
public:
    explicit UnavailableCloudDatabase(QString reason) : m_reason(std::move(reason)) {}

    CloudResult<void> saveZone(const QString&) override { return refused(); }
    CloudResult<void> deleteZone(const QString&) override { return refused(); }
    CloudResult<CloudModifyResults> modifyRecords(const std::vector<CloudRecord>&,
                                                  const std::vector<CloudRecordID>&, CloudSavePolicy) override
    {
        return refused();
    }
    CloudResult<CloudRecord> fetchRecord(const CloudRecordID&) override { return refused(); }
    CloudResult<CloudZoneChanges> fetchZoneChanges(const QString&, const QByteArray&) override
    {
        return refused();
    }
    CloudResult<void> putAsset(const CloudAssetID&, const QByteArray&, const CloudProgress&,
                               std::stop_token) override
    {
        return refused();
    }
    CloudResult<QByteArray> getAsset(const CloudAssetID&, const CloudProgress&, std::stop_token) override
    {
        return refused();
    }
    CloudResult<void> deleteAsset(const CloudAssetID&) override { return refused(); }
    CloudResult<CloudAccountIdentity> accountIdentity() override { return refused(); }

private:
    std::unexpected<CloudError> refused() const
    {
        CloudError error;
        error.code = CloudErrorCode::serviceUnavailable;
        error.message = m_reason;
        return std::unexpected(std::move(error));
    }

    QString m_reason;
};

QString unavailableReason(const ModuleLoader& loader, ModuleLoadError error)
{
    const QString file = loader.filePath(QString::fromLatin1(postgres_module::name));
    switch (error) {
    case ModuleLoadError::missing:
        return QStringLiteral("sync is not available: the PostgreSQL client module is not installed (%1)")
            .arg(file);
    case ModuleLoadError::unloadable:
        return QStringLiteral("sync is not available: the PostgreSQL client module cannot be loaded (%1); "
                              "is libpq installed?")
            .arg(file);
    case ModuleLoadError::noEntry: break;
    }
    return QStringLiteral("sync is not available: %1 is not this program's PostgreSQL client module")
        .arg(file);
}

} // namespace

PostgresClientModule::PostgresClientModule(std::shared_ptr<ModuleLoader> loader)
    : m_loader(std::move(loader)), m_functions(std::unexpected(QString()))
{
}

PostgresClientModule::~PostgresClientModule() = default;

std::expected<const postgres_module::Functions*, QString> PostgresClientModule::functions()
{
    std::call_once(m_loaded, [this] {
        const auto entry = m_loader->resolveAs<postgres_module::Entry>(
            QString::fromLatin1(postgres_module::name), postgres_module::entry);
        const postgres_module::Functions* functions = entry ? (*entry)() : nullptr;
        if (functions && functions->probe && functions->openCloud && functions->openListener)
            m_functions = functions;
        else
            m_functions = std::unexpected(
                unavailableReason(*m_loader, entry ? ModuleLoadError::noEntry : entry.error()));
    });
    return m_functions;
}

PostgresServerProbeResult PostgresClientModule::probe(const PostgresConnectionSettings& settings,
                                                      std::chrono::milliseconds timeout)
{
    const auto client = functions();
    if (!client)
        return {.outcome = PostgresServerProbeResult::Outcome::unreachable, .message = client.error()};
    return (*client)->probe(settings, timeout);
}

std::unique_ptr<CloudDatabase> PostgresClientModule::openCloud(const PostgresConnectionSettings& settings)
{
    const auto client = functions();
    if (!client) return std::make_unique<UnavailableCloudDatabase>(client.error());
    return std::unique_ptr<CloudDatabase>((*client)->openCloud(settings));
}

std::unique_ptr<PostgresChangeListening>
PostgresClientModule::openListener(const PostgresConnectionSettings& settings)
{
    const auto client = functions();
    if (!client) return nullptr;
    return std::unique_ptr<PostgresChangeListening>((*client)->openListener(settings));
}

} // namespace tulvo
