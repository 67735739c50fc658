#include "platform/x11/X11Permissions.h"
#include "system/SystemPermissions.h"

#include "fakes/XvfbSession.h"
#include "platform/x11/X11Connection.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

#include <signal.h>

namespace tulvo::x11_permissions_test {

// The session bus and D-Bus calls want the one application object of the process; made on first
// use. It shows nothing, and must not hold on to the display of the test that happens to make it.
QApplication* permissionsTestApplication()
{
    if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tulvo_platform_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return &app;
}

// A session bus of the test's own, with no services to start on demand.
class PrivateBus {
public:
    static std::expected<std::unique_ptr<PrivateBus>, QString> start(const QString& folder)
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return std::unexpected(QStringLiteral("cannot write the bus config"));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(folder) +
                   "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        const ChildRun run = runChild(QStringLiteral("dbus-daemon"),
                                      {QStringLiteral("--config-file=") + config, QStringLiteral("--fork"),
                                       QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        const QList<QByteArray> lines = run.output.trimmed().split('\n');
        if (!run.finished || run.exitCode != 0 || lines.size() != 2)
            return std::unexpected(QStringLiteral("dbus-daemon did not start: ") +
                                   QString::fromUtf8(run.output));
        auto bus = std::unique_ptr<PrivateBus>(new PrivateBus);
        bus->m_address = QString::fromUtf8(lines.at(0).trimmed());
        bus->m_pid = lines.at(1).trimmed().toInt();
        if (bus->m_pid <= 0) return std::unexpected(QStringLiteral("dbus-daemon gave no process id"));
        return bus;
    }

    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(kConnectionName);
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
    }

    QString address() const { return m_address; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, kConnectionName); }

private:
    PrivateBus() = default;

    static constexpr auto kConnectionName = "tulvo-permissions-test-bus";
    QString m_address;
    pid_t m_pid = -1;
};

// The application's connection to `display`; none when nobody serves it.
std::shared_ptr<X11Connection> connectionTo(const QString& display)
{
    return X11Connection::open(display).value_or(nullptr);
}

class X11PermissionsTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        permissionsTestApplication();
        ASSERT_TRUE(folder.isValid());
        auto acquired = x11.acquire();
        ASSERT_TRUE(acquired) << acquired.error().toStdString();
        session = *acquired;
    }

    void TearDown() override
    {
        if (launcher.state() != QProcess::NotRunning) {
            launcher.terminate();
            if (!launcher.waitForFinished(10'000)) launcher.kill();
            launcher.waitForFinished(10'000);
        }
    }

    static inline SuiteXvfbSession x11;
    QTemporaryDir folder;
    XvfbSession* session = nullptr;
    QProcess launcher;
};

TEST_F(X11PermissionsTest, KeystrokesScreenCaptureAndFilesAreGrantedWhereTheDesktopProvidesThem)
{
    X11Permissions permissions(connectionTo(session->display()));
    EXPECT_TRUE(permissions.canPostSyntheticInput()) << "Xvfb offers XTEST";
    EXPECT_TRUE(permissions.hasScreenCaptureAccess());
    EXPECT_TRUE(permissions.hasFullDiskAccess());

    // A display nobody serves posts nothing.
    int unused = 4000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    EXPECT_FALSE(X11Permissions(connectionTo(QStringLiteral(":%1").arg(unused))).canPostSyntheticInput());
}

// Microphones and cameras are what the device check finds, asked at each look; with no check there is
// none (the multimedia module that looks for them is missing).
TEST_F(X11PermissionsTest, CaptureDevicesAreThoseTheCheckFinds)
{
    std::vector<CaptureDeviceKind> asked;
    X11Permissions permissions(connectionTo(session->display()), [&asked](CaptureDeviceKind kind) {
        asked.push_back(kind);
        return kind == CaptureDeviceKind::audio;
    });
    EXPECT_TRUE(permissions.isCaptureDeviceAuthorized(CaptureDeviceKind::audio));
    EXPECT_FALSE(permissions.isCaptureDeviceAuthorized(CaptureDeviceKind::video));
    EXPECT_EQ(asked, (std::vector{CaptureDeviceKind::audio, CaptureDeviceKind::video}));

    X11Permissions withoutCheck(connectionTo(session->display()));
    EXPECT_FALSE(withoutCheck.isCaptureDeviceAuthorized(CaptureDeviceKind::audio));
    EXPECT_FALSE(withoutCheck.isCaptureDeviceAuthorized(CaptureDeviceKind::video));
}

TEST_F(X11PermissionsTest, NoPermissionHasASettingsPageToOpen)
{
    const SystemPermissions desktop(std::make_shared<X11Permissions>(connectionTo(session->display())));
    for (const TulvoSystemPermission permission : SystemPermissions::allCases()) {
        EXPECT_FALSE(desktop.canOpenSettings(permission)) << rawName(permission).toStdString();
        X11Permissions permissions(connectionTo(session->display()));
        EXPECT_EQ(permissions.settingsAddress(permission), std::nullopt);
    }
}

TEST_F(X11PermissionsTest, AccessibilityNeedsTheAccessibilityBusToAnswerItsAddress)
{
    auto bus = PrivateBus::start(folder.path());
    ASSERT_TRUE(bus) << bus.error().toStdString();
    const QDBusConnection connection = (*bus)->connection();
    ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();

    auto permissions = std::make_shared<X11Permissions>(connectionTo(session->display()), connection);
    const SystemPermissions desktop(permissions);
    EXPECT_FALSE(permissions->isTrustedAccessibilityClient()) << "nobody provides the accessibility bus yet";
    EXPECT_FALSE(desktop.isGranted(TulvoSystemPermission::accessibility));

    // The desktop's accessibility bus launcher, on the private bus, keeping its files in the test's
    // folder and away from the display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), (*bus)->address());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.remove(QStringLiteral("DISPLAY"));
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {});
    ASSERT_TRUE(launcher.waitForStarted(10'000)) << launcher.errorString().toStdString();

    EXPECT_TRUE(waitUntil([&] { return permissions->isTrustedAccessibilityClient(); }));
    EXPECT_TRUE(desktop.isGranted(TulvoSystemPermission::accessibility)) << "with XTEST on the display";

    // The same bus without the X server's keystrokes is not enough.
    int unused = 4000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    const SystemPermissions withoutDisplay(
        std::make_shared<X11Permissions>(connectionTo(QStringLiteral(":%1").arg(unused)), connection));
    EXPECT_FALSE(withoutDisplay.isGranted(TulvoSystemPermission::accessibility));
}

TEST_F(X11PermissionsTest, ABusThatCannotBeReachedTrustsNoOne)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus-here")),
        QStringLiteral("tulvo-no-bus"));
    EXPECT_FALSE(nowhere.isConnected());
    EXPECT_FALSE(X11Permissions(connectionTo(session->display()), nowhere).isTrustedAccessibilityClient());
    QDBusConnection::disconnectFromBus(QStringLiteral("tulvo-no-bus"));
}

} // namespace tulvo::x11_permissions_test
