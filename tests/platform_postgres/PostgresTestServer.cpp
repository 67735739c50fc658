#include "PostgresTestServer.h"

#include <QDir>
#include <QFileInfo>

namespace tulvo::testing {

namespace {

constexpr const char* kTemplate = "tulvo_template";

// The script in the source tree this file is in (tests/platform_postgres/ under the repository).
QString setupScript()
{
    QDir repository = QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir();
    repository.cdUp();
    repository.cdUp();
    return repository.filePath(QStringLiteral("scripts/sync-server-setup"));
}

} // namespace

// Registered before the tests run, so that gtest stops the cluster at the end; it starts on first use.
[[maybe_unused]] const PostgresTestServer& kRegisteredServer = PostgresTestServer::instance();

PostgresTestServer& PostgresTestServer::instance()
{
    // gtest owns and tears down registered environments at the end of the run.
    static PostgresTestServer* server = [] {
        auto* made = new PostgresTestServer();
        ::testing::AddGlobalTestEnvironment(made);
        return made;
    }();
    return *server;
}

CommandRun PostgresTestServer::runSetupScript(const QStringList& arguments, const QByteArray& input) const
{
    return m_cluster->runAsServerUser(setupScript(), arguments, input);
}

std::optional<QString> PostgresTestServer::ensureStarted()
{
    if (m_tried) return m_cluster ? std::nullopt : m_startError;
    m_tried = true;
    auto started = PrivatePostgresCluster::start();
    if (!started) return m_startError = started.error();
    m_cluster = std::move(*started);
    auto made = m_cluster->sql(QStringLiteral("postgres"), QByteArray("CREATE DATABASE ") + kTemplate + ";");
    if (!made) return m_startError = made.error();
    const QStringList database{QStringLiteral("-d"), QLatin1String(kTemplate)};
    CommandRun setup = runSetupScript(database);
    if (!setup.finished || setup.exitCode != 0)
        return m_startError = QStringLiteral("the setup script failed: ") + QString::fromUtf8(setup.output);
    for (auto [name, password] : {std::pair{"alice", kAlicePassword}, std::pair{"bob", kBobPassword}}) {
        CommandRun added =
            runSetupScript(database + QStringList{QStringLiteral("add-account"), QLatin1String(name)},
                           QByteArray(password) + "\n");
        if (!added.finished || added.exitCode != 0)
            return m_startError = QStringLiteral("add-account failed: ") + QString::fromUtf8(added.output);
    }
    return std::nullopt;
}

std::expected<QString, QString> PostgresTestServer::freshDatabase()
{
    const QString name = QStringLiteral("test_%1").arg(++m_databases);
    auto made = m_cluster->sql(
        QStringLiteral("postgres"),
        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2;").arg(name, QLatin1String(kTemplate)).toUtf8());
    if (!made) return std::unexpected(made.error());
    return name;
}

PostgresConnectionSettings PostgresTestServer::settings(const QString& database, const QString& role) const
{
    PostgresConnectionSettings settings;
    settings.host = m_cluster->socketFolder();
    settings.port = m_cluster->port();
    settings.database = database;
    settings.user = role;
    settings.password = QString::fromUtf8(role == u"alice" ? kAlicePassword : kBobPassword);
    return settings;
}

} // namespace tulvo::testing
