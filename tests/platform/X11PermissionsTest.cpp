#include "platform/x11/X11Permissions.h"
#include "system/SystemPermissions.h"

#include "fakes/PrivateSessionBus.h"
#include "fakes/XvfbSession.h"
#include "platform/x11/X11Connection.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace tulvo::x11_permissions_test {

using tulvo::testing::PrivateSessionBus;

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

// Sets an environment variable for the life of the guard, then puts back what was there.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST_F(X11PermissionsTest, KeystrokesScreenCaptureAndFilesAreGrantedWhereTheDesktopProvidesThem)
{
    const EnvironmentGuard x11Session("XDG_SESSION_TYPE", "x11");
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

// Screen capture needs an X11 display in an X11 session; elsewhere the obstacle says why it cannot
// work, and no other permission has one. The grant itself stays as it was: there is nothing to ask.
TEST_F(X11PermissionsTest, ScreenCaptureIsImpossibleWithoutADisplayOrInAWaylandSession)
{
    int unused = 4000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    struct Case {
        QByteArray sessionType;
        bool withDisplay;
        std::optional<PermissionObstacle> obstacle;
    };
    for (const Case& each :
         {Case{"x11", true, std::nullopt}, Case{"wayland", true, PermissionObstacle::waylandSession},
          Case{"x11", false, PermissionObstacle::noDisplay},
          Case{"wayland", false, PermissionObstacle::noDisplay}}) {
        const EnvironmentGuard sessionType("XDG_SESSION_TYPE", each.sessionType);
        auto permissions = std::make_shared<X11Permissions>(
            connectionTo(each.withDisplay ? session->display() : QStringLiteral(":%1").arg(unused)));
        const SystemPermissions desktop(permissions);
        SCOPED_TRACE(each.sessionType.toStdString() +
                     (each.withDisplay ? " with display" : " without display"));
        EXPECT_EQ(desktop.obstacle(TulvoSystemPermission::screenRecording), each.obstacle);
        EXPECT_TRUE(desktop.isGranted(TulvoSystemPermission::screenRecording));
        EXPECT_EQ(permissions->obstacle(TulvoSystemPermission::fullDiskAccess), std::nullopt);
        EXPECT_FALSE(desktop.canOpenSettings(TulvoSystemPermission::screenRecording));
    }
}

TEST(X11PermissionsSessionTest, AWaylandSessionIsToldByItsTypeElseByItsDisplay)
{
    struct Case {
        const char* sessionType;
        const char* waylandDisplay;
        bool wayland;
    };
    for (const Case& each : {Case{"wayland", "", true}, Case{"Wayland", "", true},
                             Case{"x11", "wayland-0", false}, Case{"tty", "wayland-0", true},
                             Case{"tty", "", false}, Case{"", "wayland-0", true}, Case{"", "", false}}) {
        QProcessEnvironment environment;
        if (*each.sessionType)
            environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QString::fromLatin1(each.sessionType));
        if (*each.waylandDisplay)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(each.waylandDisplay));
        EXPECT_EQ(X11Permissions::isWaylandSession(environment), each.wayland)
            << each.sessionType << " / " << each.waylandDisplay;
    }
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
    auto bus = PrivateSessionBus::start(folder.path(), QStringLiteral("tulvo-permissions-test-bus"));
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
