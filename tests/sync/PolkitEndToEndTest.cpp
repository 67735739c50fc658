// The export's owner check against a real polkit daemon: a private system bus, polkitd with this
// program's action (and a rule that asks the user's own password, as an active desktop session
// does), an authentication agent that answers, and the check run by another user than root (polkit
// lets root do anything without asking).
//
// polkitd reads its actions and rules from fixed system folders; it runs in a private mount
// namespace where those folders hold the test's files only, so the machine's polkit is not touched.
// That takes root, so without root the test is skipped.

#include "fakes/TestFiles.h"
#include "sync/OwnerAuthentication.h"

#include <QCoreApplication>
#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace tulvo::polkit_end_to_end {

// A polkit subject or identity: its kind and details ("(sa{sv})").
struct PolkitEntity {
    QString kind;
    QVariantMap details;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PolkitEntity& entity)
{
    argument.beginStructure();
    argument << entity.kind << entity.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PolkitEntity& entity)
{
    argument.beginStructure();
    argument >> entity.kind >> entity.details;
    argument.endStructure();
    return argument;
}

} // namespace tulvo::polkit_end_to_end

Q_DECLARE_METATYPE(tulvo::polkit_end_to_end::PolkitEntity)

namespace tulvo::polkit_end_to_end {

constexpr int kDeadlineMs = 30000;
constexpr auto kAuthority = "org.freedesktop.PolicyKit1";
constexpr auto kAuthorityPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr auto kAuthorityInterface = "org.freedesktop.PolicyKit1.Authority";
constexpr auto kAgentPath = "/app/tulvo/TestAgent";

QDBusMessage authorityCall(const char* method)
{
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(kAuthority), QString::fromLatin1(kAuthorityPath),
        QString::fromLatin1(kAuthorityInterface), QString::fromLatin1(method));
}

// An authentication agent that confirms the user (answering for them, as polkit's helper does after
// a good password; only root may) or dismisses every request.
class Agent final : public QDBusVirtualObject {
public:
    Agent(QDBusConnection bus, uint user, bool confirms)
        : m_bus(std::move(bus)), m_user(user), m_confirms(confirms)
    {
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"xml(<interface name="org.freedesktop.PolicyKit1.AuthenticationAgent">
  <method name="BeginAuthentication">
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{ss}" direction="in"/><arg type="s" direction="in"/><arg type="a(sa{sv})" direction="in"/>
  </method>
  <method name="CancelAuthentication"><arg type="s" direction="in"/></method>
</interface>)xml");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QStringLiteral("CancelAuthentication")) {
            connection.send(message.createReply());
            return true;
        }
        if (message.member() != QStringLiteral("BeginAuthentication")) return false;
        ++requests;
        actions << message.arguments().value(0).toString();
        if (!m_confirms) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.PolicyKit1.Error.Cancelled"), QStringLiteral("dismissed")));
            return true;
        }
        const QString cookie = message.arguments().value(4).toString();
        QDBusMessage response = authorityCall("AuthenticationAgentResponse2");
        response << uint(0) << cookie
                 << QVariant::fromValue(
                        PolkitEntity{QStringLiteral("unix-user"), {{QStringLiteral("uid"), m_user}}});
        responseError = m_bus.call(response).errorMessage();
        connection.send(message.createReply());
        return true;
    }

    int requests = 0;
    QStringList actions;
    QString responseError;

private:
    QDBusConnection m_bus;
    uint m_user;
    bool m_confirms;
};

// The start time of a process in clock ticks since boot, as polkit identifies processes by.
quint64 startTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; the start time is field 22.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

class PolkitEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "tulvo_sync_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
        if (::geteuid() != 0)
            GTEST_SKIP()
                << "needs root: polkitd runs in a private mount namespace with this program's action";
        for (const char* program : {"pkcheck", "dbus-daemon", "unshare", "setpriv"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is missing (scripts/bootstrap installs it)";
        if (!QFile::exists(QString::fromLatin1(kPolkitd))) GTEST_SKIP() << kPolkitd << " is missing";
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        m_user = nobody->pw_uid;
        m_group = nobody->pw_gid;

        ASSERT_TRUE(m_root.isValid());
        const QDir root(m_root.path());
        // polkitd and the checking user read from here.
        QFile::setPermissions(root.path(),
                              QFile::permissions(root.path()) | QFile::ReadOther | QFile::ExeOther);
        ASSERT_TRUE(root.mkpath(QStringLiteral("actions")) && root.mkpath(QStringLiteral("rules")) &&
                    root.mkpath(QStringLiteral("no-actions")));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TULVO_POLKIT_POLICY), root.filePath("actions/app.tulvo.policy")));
        writeReadableFile(root.filePath("rules/50-owner.rules"),
                          R"js(polkit.addRule(function(action, subject) {
    if (action.id.indexOf("app.tulvo.") == 0) return polkit.Result.AUTH_SELF;
});
)js");
        m_busAddress = QStringLiteral("unix:path=") + root.filePath("bus");
        writeReadableFile(root.filePath("bus.conf"), QStringLiteral(R"xml(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)xml")
                                                         .arg(m_busAddress)
                                                         .toUtf8());
        m_bus.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + root.filePath("bus.conf")});
        ASSERT_TRUE(m_bus.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(root.filePath("bus")); }, kDeadlineMs));
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_busAddress, QStringLiteral("polkit-end-to-end")));
        ASSERT_TRUE(m_connection->isConnected()) << m_connection->lastError().message().toStdString();
        qDBusRegisterMetaType<PolkitEntity>();
    }

    void TearDown() override
    {
        m_agent.reset();
        if (m_connection) QDBusConnection::disconnectFromBus(QStringLiteral("polkit-end-to-end"));
        for (QProcess* process : {&m_polkitd, &m_bus}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(kDeadlineMs)) process->kill();
            process->waitForFinished(kDeadlineMs);
        }
    }

    // polkitd reads these as a user of its own.
    static void writeReadableFile(const QString& path, const QByteArray& content)
    {
        if (writeFile(path, content))
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther);
    }

    // polkitd with the program's action installed, or with no action at all.
    void startPolkit(bool withAction)
    {
        const QDir root(m_root.path());
        const QString actions = root.filePath(withAction ? "actions" : "no-actions");
        const QString mounts = QStringLiteral("mount --bind '%1' /usr/share/polkit-1/actions && "
                                              "mount --bind '%2' /etc/polkit-1/rules.d && exec %3")
                                   .arg(actions, root.filePath("rules"), QString::fromLatin1(kPolkitd));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
        m_polkitd.setProcessEnvironment(environment);
        m_polkitd.setProcessChannelMode(QProcess::MergedChannels);
        m_polkitd.start(QStringLiteral("unshare"),
                        {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                         QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"), mounts});
        ASSERT_TRUE(m_polkitd.waitForStarted());
        const bool up = QTest::qWaitFor(
            [&] {
                return m_polkitd.state() != QProcess::Running ||
                       m_connection->interface()->isServiceRegistered(QString::fromLatin1(kAuthority));
            },
            kDeadlineMs);
        if (m_polkitd.state() != QProcess::Running && m_polkitd.readAll().contains("mount"))
            GTEST_SKIP() << "no private mount namespace here";
        ASSERT_TRUE(up && m_polkitd.state() == QProcess::Running) << m_polkitd.readAll().toStdString();
    }

    // The agent (if any) answers for the checking process, which runs as "nobody".
    std::string check(std::optional<bool> agentConfirms)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(QStringLiteral("/"));
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=%1").arg(m_user), QStringLiteral("--regid=%1").arg(m_group),
                     QStringLiteral("--clear-groups"), QStringLiteral(TULVO_OWNER_CHECK_CHILD)});
        if (!child.waitForStarted(kDeadlineMs)) return "child did not start";
        if (!QTest::qWaitFor([&] { return child.canReadLine() || child.state() != QProcess::Running; },
                             kDeadlineMs))
            return "child did not start";
        const qint64 pid = child.readLine().trimmed().toLongLong();
        if (agentConfirms) {
            m_agent = std::make_unique<Agent>(*m_connection, m_user, *agentConfirms);
            m_connection->registerVirtualObject(QString::fromLatin1(kAgentPath), m_agent.get());
            QDBusMessage registration = authorityCall("RegisterAuthenticationAgent");
            registration << QVariant::fromValue(PolkitEntity{QStringLiteral("unix-process"),
                                                             {{QStringLiteral("pid"), uint(pid)},
                                                              {QStringLiteral("start-time"), startTime(pid)},
                                                              {QStringLiteral("uid"), int(m_user)}}})
                         << QStringLiteral("en_US.UTF-8") << QString::fromLatin1(kAgentPath);
            const QDBusMessage answer = m_connection->call(registration);
            if (answer.type() == QDBusMessage::ErrorMessage)
                return "agent not registered: " + answer.errorMessage().toStdString();
        }
        child.write("go\n");
        if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, kDeadlineMs)) {
            child.kill();
            child.waitForFinished();
            return "child did not end";
        }
        if (m_agent) m_connection->unregisterObject(QString::fromLatin1(kAgentPath));
        return child.readAllStandardOutput().trimmed().toStdString();
    }

    static constexpr auto kPolkitd = "/usr/lib/polkit-1/polkitd";

    QTemporaryDir m_root;
    QString m_busAddress;
    QProcess m_bus;
    QProcess m_polkitd;
    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<Agent> m_agent;
    uint m_user = 0;
    uint m_group = 0;
};

TEST_F(PolkitEndToEndTest, TheExportGoesAheadOnlyWhenTheAgentConfirmsTheOwner)
{
    // No polkit at all yet.
    EXPECT_EQ(check(std::nullopt), "noAuthority");

    startPolkit(true);
    if (IsSkipped()) return;
    EXPECT_EQ(check(std::nullopt), "noAgent");

    EXPECT_EQ(check(false), "refused");
    EXPECT_EQ(m_agent->requests, 1);

    EXPECT_EQ(check(true), "confirmed");
    ASSERT_EQ(m_agent->requests, 1);
    EXPECT_EQ(m_agent->actions.value(0).toStdString(), PolkitOwnerAuthentication::kExportHistoryAction);
    EXPECT_TRUE(m_agent->responseError.isEmpty()) << m_agent->responseError.toStdString();
}

TEST_F(PolkitEndToEndTest, WithoutTheProgramsActionInstalledTheExportIsRefusedAndSaysSo)
{
    startPolkit(false);
    if (IsSkipped()) return;
    EXPECT_EQ(check(true), "unknownAction");
    EXPECT_EQ(m_agent->requests, 0);
}

} // namespace tulvo::polkit_end_to_end
