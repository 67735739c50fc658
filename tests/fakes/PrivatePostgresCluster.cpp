#include "fakes/PrivatePostgresCluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::testing {

namespace {

// initdb and a start take a few seconds on a busy machine; a run that takes this long is stuck.
constexpr int kCommandTimeoutMs = 120000;
constexpr const char* kServerUser = "postgres";

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

QString PrivatePostgresCluster::binaryFolder()
{
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

std::optional<QString> PrivatePostgresCluster::unavailableReason()
{
    for (const char* program : {"initdb", "pg_ctl", "postgres", "psql"}) {
        const QString path = binaryFolder() + u'/' + QLatin1String(program);
        if (!QFileInfo(path).isExecutable())
            return QStringLiteral(
                       "the PostgreSQL 15 server is not installed (no %1; apt-get install postgresql-15)")
                .arg(path);
    }
    return std::nullopt;
}

CommandRun PrivatePostgresCluster::runAsServerUser(const QString& program, const QStringList& arguments,
                                                   const QByteArray& input,
                                                   const QStringList& environment) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), m_folder);
    env.insert(QStringLiteral("PGPORT"), QString::number(port()));
    env.remove(QStringLiteral("PGDATABASE"));
    env.remove(QStringLiteral("PGUSER"));
    env.remove(QStringLiteral("PGPASSWORD"));
    for (const QString& entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (runningAsRoot()) {
        // runuser keeps the environment given with --preserve-environment only; pass it on through env.
        QStringList wrapped{QStringLiteral("-u"), QLatin1String(kServerUser), QStringLiteral("--"),
                            QStringLiteral("env")};
        for (const QString& name : {QStringLiteral("PGHOST"), QStringLiteral("PGPORT")})
            wrapped << name + u'=' + env.value(name);
        for (const QString& entry : environment)
            wrapped << entry;
        wrapped << program << arguments;
        process.start(QStringLiteral("runuser"), wrapped);
    } else {
        process.start(program, arguments);
    }
    CommandRun run;
    if (!process.waitForStarted(kCommandTimeoutMs)) return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kCommandTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.output = process.readAll();
        return run;
    }
    run.output = process.readAll();
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    return run;
}

std::expected<std::unique_ptr<PrivatePostgresCluster>, QString> PrivatePostgresCluster::start()
{
    if (auto reason = unavailableReason()) return std::unexpected(*reason);
    auto cluster = std::unique_ptr<PrivatePostgresCluster>(new PrivatePostgresCluster());
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tulvo-pg-XXXXXX"));
    if (!::mkdtemp(pattern.data())) return std::unexpected(QStringLiteral("cannot make a temporary folder"));
    cluster->m_folder = QFile::decodeName(pattern);
    if (runningAsRoot()) {
        const passwd* user = ::getpwnam(kServerUser);
        if (!user)
            return std::unexpected(QStringLiteral("running as root, but there is no postgres system user"));
        if (::chown(pattern.constData(), user->pw_uid, user->pw_gid) != 0)
            return std::unexpected(QStringLiteral("cannot hand the cluster's folder to the postgres user"));
    }
    const QString data = cluster->m_folder + QStringLiteral("/data");
    const QString bin = binaryFolder();
    CommandRun init = cluster->runAsServerUser(
        bin + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(kServerUser), QStringLiteral("-E"),
         QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync"),
         QStringLiteral("--auth-local=scram-sha-256"), QStringLiteral("--auth-host=reject")});
    if (!init.finished || init.exitCode != 0)
        return std::unexpected(QStringLiteral("initdb failed: ") + QString::fromUtf8(init.output));
    // The superuser over the socket without a password; everyone else with theirs.
    const QByteArray hba = "local all postgres trust\nlocal all all scram-sha-256\n";
    CommandRun writeHba =
        cluster->runAsServerUser(QStringLiteral("tee"), {data + QStringLiteral("/pg_hba.conf")}, hba);
    if (!writeHba.finished || writeHba.exitCode != 0)
        return std::unexpected(QStringLiteral("cannot write pg_hba.conf: ") +
                               QString::fromUtf8(writeHba.output));
    if (auto started = cluster->startServer(); !started) return std::unexpected(started.error());
    return cluster;
}

std::expected<void, QString> PrivatePostgresCluster::startServer()
{
    // Durability is of no use to a test's throw-away cluster.
    const QString options =
        QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c fsync=off "
                       "-c synchronous_commit=off -c full_page_writes=off")
            .arg(m_folder);
    CommandRun started = runAsServerUser(
        binaryFolder() + QStringLiteral("/pg_ctl"),
        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-o"), options,
         QStringLiteral("-l"), m_folder + QStringLiteral("/server.log"), QStringLiteral("-w"),
         QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
    m_running = true; // stop it in any case: a start that timed out may still come up
    if (!started.finished || started.exitCode != 0) {
        QFile log(m_folder + QStringLiteral("/server.log"));
        (void)log.open(QIODevice::ReadOnly);
        return std::unexpected(QStringLiteral("pg_ctl start failed: ") + QString::fromUtf8(started.output) +
                               QString::fromUtf8(log.readAll()));
    }
    return {};
}

bool PrivatePostgresCluster::stopServer(const QString& mode)
{
    if (!m_running) return true;
    const CommandRun stopped =
        runAsServerUser(binaryFolder() + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"), mode,
                         QStringLiteral("-w"), QStringLiteral("stop")});
    m_running = !(stopped.finished && stopped.exitCode == 0);
    return !m_running;
}

PrivatePostgresCluster::~PrivatePostgresCluster()
{
    (void)stopServer(QStringLiteral("immediate"));
    if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
}

std::expected<QByteArray, QString> PrivatePostgresCluster::sql(const QString& database,
                                                               const QByteArray& statements,
                                                               const QString& role,
                                                               const QString& password) const
{
    QStringList environment;
    if (!password.isEmpty()) environment << QStringLiteral("PGPASSWORD=") + password;
    CommandRun run = runAsServerUser(binaryFolder() + QStringLiteral("/psql"),
                                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-tA"),
                                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                      QStringLiteral("-d"), database, QStringLiteral("-U"), role},
                                     statements, environment);
    if (!run.finished || run.exitCode != 0) return std::unexpected(QString::fromUtf8(run.output));
    return run.output;
}

} // namespace tulvo::testing
