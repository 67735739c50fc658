// The settings portal on a private session bus: a stand-in answers for the portal's name, and the
// watcher reads and follows the colour scheme from it.

#include "platform/dbus/PortalColorSchemeWatcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tulvo::portal_color_scheme_test {

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kSettingsInterface = "org.freedesktop.portal.Settings";

// The portal's settings interface as far as the colour scheme goes. It lives on a thread of its
// own, so it answers while the watcher waits for it on the main thread.
class PortalStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<unsigned> colorScheme{0};

public Q_SLOTS:
    // The portal's D-Bus method, which the slot's name spells.
    // NOLINTNEXTLINE(readability-identifier-naming)
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key)
    {
        if (nameSpace == u"org.freedesktop.appearance"_qs && key == u"color-scheme"_qs)
            return QDBusVariant(QVariant::fromValue(colorScheme.load()));
        return QDBusVariant(QVariant::fromValue(QString()));
    }
};

// The bus library wants the one application object of the process; made on first use, showing
// nothing.
void portalTestApplication()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tulvo_platform_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// A session bus of the test's own, with no services to start on demand.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString config = m_folder.filePath(u"bus.conf"_qs);
        QFile file(config);
        if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly)) return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(m_folder.path()) +
                   "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_daemon.start(u"dbus-daemon"_qs,
                       {u"--config-file="_qs + config, u"--nofork"_qs, u"--print-address=1"_qs});
        if (!m_daemon.waitForStarted(10'000)) return;
        if (!QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 10'000)) return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() == QProcess::NotRunning) return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5'000)) m_daemon.kill();
    }

    const QString& address() const { return m_address; }

    // A client connection of its own (named apart from those of earlier buses, which Qt may still
    // be closing).
    QDBusConnection connect(const QString& name)
    {
        static int made = 0;
        const QString unique = name + u'-' + QString::number(++made);
        m_connections << unique;
        return QDBusConnection::connectToBus(m_address, unique);
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace tulvo::portal_color_scheme_test

namespace tulvo {

class PortalColorSchemeWatcherTest : public ::testing::Test {
protected:
    using StandIn = portal_color_scheme_test::PortalStandIn;

    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "the private bus did not start";
        standIn->moveToThread(&portalThread);
        portalThread.start();
    }

    void TearDown() override
    {
        portalThread.quit();
        portalThread.wait();
    }

    // The stand-in takes the portal's name and object on its own connection.
    bool startPortal(unsigned colorScheme)
    {
        standIn->colorScheme = colorScheme;
        return portal.registerObject(QString::fromLatin1(portal_color_scheme_test::kPortalPath),
                                     standIn.get(), QDBusConnection::ExportAllSlots) &&
               portal.registerService(QString::fromLatin1(portal_color_scheme_test::kPortalService));
    }

    // `from` says the setting changed to `value`; true once the bus has routed it.
    static bool announce(QDBusConnection& from, const QString& nameSpace, const QString& key, unsigned value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(portal_color_scheme_test::kPortalPath),
            QString::fromLatin1(portal_color_scheme_test::kSettingsInterface), u"SettingChanged"_qs);
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        if (!from.send(signal)) return false;
        // The bus handles a client's messages in order: once it answered this, the signal is on
        // its way to every listener.
        const QDBusMessage ping =
            from.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_qs, u"/org/freedesktop/DBus"_qs,
                                                     u"org.freedesktop.DBus.Peer"_qs, u"Ping"_qs));
        return ping.type() == QDBusMessage::ReplyMessage;
    }

    static bool announceColorScheme(QDBusConnection& from, unsigned value)
    {
        return announce(from, u"org.freedesktop.appearance"_qs, u"color-scheme"_qs, value);
    }

    // The watcher's subscription reaches the bus a moment after it starts: the portal tells of a
    // new value until the watcher has heard of it once (the same value again tells nothing).
    bool portalAnnouncesUntilHeard(unsigned value)
    {
        const std::size_t before = told.size();
        return QTest::qWaitFor([&] { return told.size() > before || !announceColorScheme(portal, value); },
                               5'000) &&
               told.size() == before + 1;
    }

    // First: the bus wants the application object.
    bool madeApplication = (portal_color_scheme_test::portalTestApplication(), true);
    portal_color_scheme_test::PrivateBus bus;
    QDBusConnection watcherBus = bus.connect(u"watcher"_qs);
    QDBusConnection portal = bus.connect(u"portal"_qs);
    std::unique_ptr<StandIn> standIn = std::make_unique<StandIn>();
    QThread portalThread;
    std::vector<std::optional<ColorSchemePreference>> told;
};

TEST_F(PortalColorSchemeWatcherTest, ReadsThePreferenceAtStartAndFollowsThePortalsChanges)
{
    ASSERT_TRUE(startPortal(1));
    PortalColorSchemeWatcher watcher(watcherBus);
    EXPECT_EQ(watcher.preference(), std::nullopt) << "nothing before it starts";
    watcher.start([&] { told.push_back(watcher.preference()); });
    EXPECT_EQ(watcher.preference(), ColorSchemePreference::preferDark);

    ASSERT_TRUE(portalAnnouncesUntilHeard(2));
    EXPECT_EQ(told.back(), ColorSchemePreference::preferLight);

    // Other settings, and the same value again, tell nothing; a value outside the three is no
    // preference at all.
    ASSERT_TRUE(announce(portal, u"org.freedesktop.appearance"_qs, u"accent-color"_qs, 1));
    ASSERT_TRUE(announce(portal, u"org.gnome.desktop.interface"_qs, u"color-scheme"_qs, 1));
    ASSERT_TRUE(announceColorScheme(portal, 2));
    ASSERT_TRUE(announceColorScheme(portal, 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 2; }, 5'000));
    EXPECT_EQ(told, (std::vector<std::optional<ColorSchemePreference>>{ColorSchemePreference::preferLight,
                                                                       std::nullopt}));
    ASSERT_TRUE(announceColorScheme(portal, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 3; }, 5'000));
    EXPECT_EQ(watcher.preference(), ColorSchemePreference::noPreference);

    // Stopped, it tells nothing more; a second watcher on the same connection hears the change, so
    // by then the first one would have too.
    watcher.stop();
    PortalColorSchemeWatcher sentinel(watcherBus);
    bool sentinelHeard = false;
    sentinel.start([&] { sentinelHeard = true; });
    ASSERT_EQ(sentinel.preference(), ColorSchemePreference::preferDark) << "as the portal answers";
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinelHeard || !announceColorScheme(portal, 2); }, 5'000));
    ASSERT_TRUE(sentinelHeard);
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(watcher.preference(), ColorSchemePreference::noPreference);
}

TEST_F(PortalColorSchemeWatcherTest, OnlyThePortalItselfChangesThePreference)
{
    ASSERT_TRUE(startPortal(2));
    PortalColorSchemeWatcher watcher(watcherBus);
    watcher.start([&] { told.push_back(watcher.preference()); });
    ASSERT_EQ(watcher.preference(), ColorSchemePreference::preferLight);

    ASSERT_TRUE(portalAnnouncesUntilHeard(0));

    // Another client of the bus sends the same signal from the same path: it is not the portal.
    QDBusConnection intruder = bus.connect(u"intruder"_qs);
    ASSERT_TRUE(announceColorScheme(intruder, 1));
    // The portal's own change, sent after it, is the only one heard.
    ASSERT_TRUE(announceColorScheme(portal, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 5'000));
    EXPECT_EQ(told, (std::vector<std::optional<ColorSchemePreference>>{ColorSchemePreference::noPreference,
                                                                       ColorSchemePreference::preferLight}));
    EXPECT_EQ(watcher.preference(), ColorSchemePreference::preferLight);
}

TEST_F(PortalColorSchemeWatcherTest, WithoutAPortalThereIsNoPreferenceUntilOneComes)
{
    PortalColorSchemeWatcher watcher(watcherBus);
    watcher.start([&] { told.push_back(watcher.preference()); });
    EXPECT_EQ(watcher.preference(), std::nullopt);

    ASSERT_TRUE(startPortal(1));
    ASSERT_TRUE(portalAnnouncesUntilHeard(1));
    EXPECT_EQ(watcher.preference(), ColorSchemePreference::preferDark);
}

} // namespace tulvo

#include "PortalColorSchemeWatcherTest.moc"
