// History sync between two computers as users meet it: two Tulvo processes, each with a home, an X
// display and a keyring of its own, share one account on a PostgreSQL server of the test's own. A
// text copied on one shows up in the other's history; a clip deleted on one goes on both, and a
// title given on one is on both. The server keeps no clear text of what was copied.
//
// The keyrings are GNOME Keyring daemons, each on a session bus of its own. The test program stores
// the server's password and the shared sync key in each through the program's own keyring code; since
// the library keeps the first session bus it meets for the whole process, each keyring is written by
// a child run of this program with that keyring's bus (see writeSecretsWhenAsked below).

#include "AppTestApplication.h"
#include "core/Clock.h"
#include "core/SearchQuery.h"
#include "fakes/PrivatePostgresCluster.h"
#include "fakes/PrivateSessionBus.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "panel/PanelSettings.h"
#include "platform/secret/LibsecretStore.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "settingswindow/GeneralSettings.h"
#include "storage/ClipStoreSQLite.h"
#include "sync/SyncServerIdentity.h"
#include "sync/SyncSettings.h"
#include "syncdata/SyncKey.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tulvo::testing {

namespace sync_end_to_end_detail {

constexpr auto kWriteSecretsVariable = "TULVO_SYNC_END_TO_END_WRITE_SECRETS";
constexpr auto kKeyringPassword = "tulvo-test";
constexpr auto kAccount = "alice";
constexpr auto kAccountPassword = "alice-sync-password";
constexpr auto kDatabase = "tulvo";
constexpr auto kSecretServiceName = "org.freedesktop.secrets";

// Run as a child with the variable set, this program stores the secrets given on its standard input
// ("account\tsecret" lines) in the keyring of its session bus, and ends before the tests run.
[[maybe_unused]] const bool writeSecretsWhenAsked = [] {
    if (!std::getenv(kWriteSecretsVariable)) return false;
    LibsecretStore store(QString::fromUtf16(SyncServerSettings::kSecretService));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString entry = QString::fromStdString(line);
        const qsizetype tab = entry.indexOf(u'\t');
        if (tab <= 0) continue;
        const QString account = entry.left(tab);
        if (auto written = store.write(account, entry.mid(tab + 1)); !written) {
            std::fprintf(stderr, "cannot store %s: %s\n", qPrintable(account), qPrintable(written.error()));
            std::_Exit(1);
        }
        auto read = store.read(account);
        if (!read || !*read || **read != entry.mid(tab + 1)) {
            std::fprintf(stderr, "%s does not read back\n", qPrintable(account));
            std::_Exit(1);
        }
    }
    std::_Exit(0);
}();

// The setup script in the source tree this file is in (tests/app/ under the repository).
QString setupScript()
{
    QDir repository = QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir();
    repository.cdUp();
    repository.cdUp();
    return repository.filePath(QStringLiteral("scripts/sync-server-setup"));
}

// One computer: a home, a display, a session bus with a keyring, and the program.
struct Computer {
    QString name;
    QTemporaryDir home;
    std::unique_ptr<XvfbSession> display;
    std::unique_ptr<PrivateSessionBus> bus;
    QProcess keyring;
    QProcess application;
    QByteArray output;

    QString runtimeFolder() const { return home.filePath(QStringLiteral("run")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display->display());
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.insert(QStringLiteral("TULVO_SYNC_DEBUG"), QStringLiteral("1"));
        environment.remove(QString::fromLatin1(kWriteSecretsVariable));
        return environment;
    }

    // Runs an X client on this computer's display. The runner starts children in this process's
    // environment, so DISPLAY is pointed at this computer's display first (the displays put it back
    // as it was when they end).
    ChildRun runX(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                  ChildOutput mode = ChildOutput::capture) const
    {
        qputenv("DISPLAY", display->display().toUtf8());
        return runChild(program, arguments, input, 20.0, mode);
    }

    bool press(const QString& keys) const
    {
        const ChildRun run = runX(QStringLiteral("xdotool"),
                                  {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
        return run.finished && run.exitCode == 0;
    }

    bool type(const QString& text) const
    {
        const ChildRun run =
            runX(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        return run.finished && run.exitCode == 0;
    }

    bool copy(const QString& text) const
    {
        const ChildRun run =
            runX(QStringLiteral("xclip"),
                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                 text.toUtf8(), ChildOutput::discard);
        return run.finished && run.exitCode == 0;
    }

    bool panelShows() const
    {
        const ChildRun found =
            runX(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Tulvo$")});
        return found.finished && found.exitCode == 0;
    }

    // The newest clips of this computer's history, newest first.
    std::vector<ClipItem> history() const
    {
        auto opened = CaptureServices::openHistory(home.filePath(QStringLiteral("data/Tulvo")),
                                                   std::make_shared<SystemClock>());
        if (!opened) return {};
        auto page = opened->store->page(SearchQuery{}, std::nullopt, false, 20, std::nullopt);
        return page ? page->items : std::vector<ClipItem>{};
    }

    // A page of the history carries the previews, which short texts are whole.
    std::optional<ClipItem> clipWithText(const QString& text) const
    {
        for (const ClipItem& clip : history())
            if (clip.kind == ClipKind::text && clip.preview == text) return clip;
        return std::nullopt;
    }

    QString context() const
    {
        return name + QStringLiteral("'s last output:\n") + QString::fromUtf8(output.right(3000));
    }
};

} // namespace sync_end_to_end_detail

class SyncEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace sync_end_to_end_detail;
        appTestApplication();
        if (auto reason = PrivatePostgresCluster::unavailableReason()) GTEST_SKIP() << reason->toStdString();
        for (const QString& tool : {QStringLiteral("dbus-daemon"), QStringLiteral("gnome-keyring-daemon")})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool.toStdString()
                             << " is missing (packages dbus-daemon, gnome-keyring): sync's password and key "
                                "live in the secret service";
        const auto tool = missingX11Tool();
        ASSERT_FALSE(tool) << tool->toStdString() << " is not installed";

        auto cluster = PrivatePostgresCluster::start();
        ASSERT_TRUE(cluster.has_value()) << cluster.error().toStdString();
        server = std::move(*cluster);
        ASSERT_TRUE(server->sql(QStringLiteral("postgres"), "CREATE DATABASE tulvo;"));
        const CommandRun setup =
            server->runAsServerUser(setupScript(), {QStringLiteral("-d"), QLatin1String(kDatabase)});
        ASSERT_TRUE(setup.finished && setup.exitCode == 0) << setup.output.toStdString();
        const CommandRun added =
            server->runAsServerUser(setupScript(),
                                    {QStringLiteral("-d"), QLatin1String(kDatabase),
                                     QStringLiteral("add-account"), QLatin1String(kAccount)},
                                    QByteArray(kAccountPassword) + "\n");
        ASSERT_TRUE(added.finished && added.exitCode == 0) << added.output.toStdString();

        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        const SyncKey key = SyncKey::generate();
        for (sync_end_to_end_detail::Computer* computer : {&a, &b}) {
            prepare(*computer, key);
            if (HasFatalFailure()) return;
        }
    }

    void TearDown() override
    {
        for (sync_end_to_end_detail::Computer* computer : {&b, &a}) {
            for (QProcess* process : {&computer->application, &computer->keyring}) {
                if (process->state() == QProcess::NotRunning) continue;
                process->kill();
                process->waitForFinished(5000);
            }
            computer->bus.reset();
            // The displays go in the reverse order of their start, so DISPLAY comes back as it was.
            computer->display.reset();
        }
        server.reset();
    }

    SyncServerSettings serverSettings() const
    {
        using namespace sync_end_to_end_detail;
        return {server->socketFolder(), server->port(), QString::fromLatin1(kDatabase),
                QString::fromLatin1(kAccount)};
    }

    void prepare(sync_end_to_end_detail::Computer& computer, const SyncKey& key)
    {
        using namespace sync_end_to_end_detail;
        ASSERT_TRUE(computer.home.isValid());
        auto display = XvfbSession::start();
        ASSERT_TRUE(display.has_value()) << display.error().toStdString();
        computer.display = std::move(*display);
        ASSERT_TRUE(QDir().mkpath(computer.runtimeFolder()));
        ASSERT_TRUE(QFile::setPermissions(computer.runtimeFolder(), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner));
        const QString busFolder = computer.home.filePath(QStringLiteral("bus"));
        ASSERT_TRUE(QDir().mkpath(busFolder));
        auto bus = PrivateSessionBus::start(busFolder, QStringLiteral("sync-end-to-end-") + computer.name);
        ASSERT_TRUE(bus.has_value()) << bus.error().toStdString();
        computer.bus = std::move(*bus);

        // The keyring, made and unlocked with the password on its input.
        computer.keyring.setProcessEnvironment(computer.environment());
        computer.keyring.setProcessChannelMode(QProcess::MergedChannels);
        computer.keyring.start(QStringLiteral("gnome-keyring-daemon"),
                               {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                QStringLiteral("--components=secrets")});
        ASSERT_TRUE(computer.keyring.waitForStarted(10000));
        computer.keyring.write(kKeyringPassword);
        computer.keyring.closeWriteChannel();
        const QDBusConnection connection = computer.bus->connection();
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return computer.keyring.state() == QProcess::NotRunning ||
                       connection.interface()->isServiceRegistered(QString::fromLatin1(kSecretServiceName));
            },
            30000));
        ASSERT_EQ(computer.keyring.state(), QProcess::Running) << "the keyring daemon ended:\n"
                                                               << computer.keyring.readAll().toStdString();

        // The server's password and the account's sync key, as the sync page stores them.
        const SyncServerSettings settings = serverSettings();
        QProcess writer;
        QProcessEnvironment writerEnvironment = computer.environment();
        writerEnvironment.insert(QString::fromLatin1(kWriteSecretsVariable), QStringLiteral("1"));
        writer.setProcessEnvironment(writerEnvironment);
        writer.setProcessChannelMode(QProcess::MergedChannels);
        writer.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(writer.waitForStarted(10000));
        writer.write((settings.passwordAccount() + u'\t' + QString::fromLatin1(kAccountPassword) + u'\n' +
                      settings.keyAccount() + u'\t' + key.storedText() + u'\n')
                         .toUtf8());
        writer.closeWriteChannel();
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << "the secrets were not stored:\n" << writer.readAll().toStdString();

        // The settings: the server and sync on.
        UserDefaults defaults(computer.home.filePath(QStringLiteral("config/Tulvo/settings.json")));
        SettingsStore settingsStore(defaults);
        GeneralSettings launch = settingsStore.load<GeneralSettings>();
        launch.showPanelAtStartup = false;
        settingsStore.save(launch);
        SyncSettings syncSettings = settingsStore.load<SyncSettings>();
        syncSettings.enabled = true;
        syncSettings.serverHost = settings.host;
        syncSettings.serverPort = settings.port;
        syncSettings.serverDatabase = settings.database;
        syncSettings.serverUser = settings.user;
        settingsStore.save(syncSettings);

        computer.application.setProcessEnvironment(computer.environment());
        computer.application.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&computer.application, &QProcess::readyRead,
                         [&computer] { computer.output += computer.application.readAll(); });
        computer.application.start(QStringLiteral(TULVO_APP), {});
        ASSERT_TRUE(computer.application.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return computer.output.contains("launch complete"); }, 30000))
            << computer.context().toStdString();
    }

    // Waits until `condition` holds, a few seconds at most per step of the test.
    static bool eventually(const std::function<bool()>& condition, int milliseconds = 25000)
    {
        return QTest::qWaitFor(condition, milliseconds);
    }

    // Opens the panel on the newest clip of `computer` (it shows selected there).
    static bool openPanel(const sync_end_to_end_detail::Computer& computer)
    {
        if (computer.panelShows()) return true;
        for (int round = 0; round < 5; ++round) {
            computer.press(QStringLiteral("ctrl+shift+v"));
            if (eventually([&] { return computer.panelShows(); }, 3000)) return true;
        }
        return false;
    }

    std::unique_ptr<PrivatePostgresCluster> server;
    sync_end_to_end_detail::Computer a;
    sync_end_to_end_detail::Computer b;
};

TEST_F(SyncEndToEndTest, CopiesTitlesAndDeletionsReachTheOtherComputerSealed)
{
    using namespace sync_end_to_end_detail;
    const QString secret = QStringLiteral("sync-e2e plain words 7f3a9c");
    const QString doomed = QStringLiteral("sync-e2e clip to delete 51d2");
    const QString title = QStringLiteral("TitledOnA");

    // A copy on A reaches B.
    ASSERT_TRUE(a.copy(secret));
    ASSERT_TRUE(eventually([&] { return a.clipWithText(secret).has_value(); })) << a.context().toStdString();
    ASSERT_TRUE(eventually([&] { return b.clipWithText(secret).has_value(); }))
        << a.context().toStdString() << "\n"
        << b.context().toStdString();

    // A copy on B reaches A, and its deletion on B goes from both.
    ASSERT_TRUE(b.copy(doomed));
    ASSERT_TRUE(eventually([&] { return b.clipWithText(doomed).has_value(); })) << b.context().toStdString();
    ASSERT_TRUE(eventually([&] { return a.clipWithText(doomed).has_value(); }))
        << a.context().toStdString() << "\n"
        << b.context().toStdString();
    ASSERT_TRUE(openPanel(b)) << b.context().toStdString();
    // A press the panel missed is pressed again, never one that may have reached it.
    bool deleted = false;
    for (int round = 0; round < 3 && !deleted; ++round) {
        ASSERT_TRUE(b.press(QStringLiteral("ctrl+BackSpace")));
        deleted = eventually([&] { return !b.clipWithText(doomed).has_value(); }, 8000);
    }
    ASSERT_TRUE(deleted) << b.context().toStdString();
    ASSERT_TRUE(b.clipWithText(secret).has_value());
    ASSERT_TRUE(eventually([&] { return !a.clipWithText(doomed).has_value(); }))
        << a.context().toStdString() << "\n"
        << b.context().toStdString();

    // A title given on A, to the clip its panel shows newest now, reaches B.
    ASSERT_TRUE(openPanel(a)) << a.context().toStdString();
    ASSERT_TRUE(a.press(QStringLiteral("ctrl+r")));
    ASSERT_TRUE(a.type(title));
    ASSERT_TRUE(a.press(QStringLiteral("Return")));
    ASSERT_TRUE(eventually([&] {
        const auto clip = a.clipWithText(secret);
        return clip && clip->customTitle == title;
    })) << a.context().toStdString();
    ASSERT_TRUE(eventually([&] {
        const auto clip = b.clipWithText(secret);
        return clip && clip->customTitle == title;
    })) << a.context().toStdString()
        << "\n"
        << b.context().toStdString();
    EXPECT_FALSE(a.clipWithText(doomed).has_value());
    EXPECT_FALSE(b.clipWithText(doomed).has_value());

    // The server holds the records, and neither the copied text nor the title in the clear.
    const auto rows = server->sql(
        QString::fromLatin1(kDatabase),
        "SELECT 'record ' || record_name || ' ' || plain_fields::text || ' ' || encode(sealed, 'escape') "
        "FROM tulvo_sync.records UNION ALL "
        "SELECT 'asset ' || asset_name || ' ' || encode(bytes, 'escape') FROM tulvo_sync.asset_chunks;");
    ASSERT_TRUE(rows.has_value()) << rows.error().toStdString();
    ASSERT_TRUE(rows->contains("record ")) << "the server holds no record";
    EXPECT_FALSE(rows->contains(secret.toUtf8()));
    EXPECT_FALSE(rows->contains("plain words"));
    EXPECT_FALSE(rows->contains(title.toUtf8()));
}

} // namespace tulvo::testing
