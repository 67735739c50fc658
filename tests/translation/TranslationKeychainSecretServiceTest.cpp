// The keychain over the desktop's real secret service. Each case runs this test program again in a
// child process with its own session bus: one with a private, unlocked GNOME Keyring, one with no bus
// at all. Nothing touches the user's own keyring or bus.

#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "platform/secret/LibsecretStore.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationSettings.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace secret_service_test {

constexpr auto kChildVariable = "TULVO_SECRET_SERVICE_CHILD";
constexpr int kChildTimeoutMs = 60'000;

bool inChild(const char* role)
{
    return qgetenv(kChildVariable) == role;
}

QString programPath()
{
    return QFile::symLinkTarget(u"/proc/self/exe"_qs);
}

// A home of its own, so the keyring daemon keeps its files and sockets there.
QProcessEnvironment childEnvironment(const QTemporaryDir& home, const char* role)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_qs, home.path());
    environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
    environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
    environment.insert(u"XDG_STATE_HOME"_qs, home.filePath(u"state"_qs));
    environment.insert(u"XDG_CACHE_HOME"_qs, home.filePath(u"cache"_qs));
    environment.insert(u"XDG_RUNTIME_DIR"_qs, home.filePath(u"run"_qs));
    environment.remove(u"DISPLAY"_qs);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_qs);
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(role));
    QDir().mkpath(home.filePath(u"run"_qs));
    QFile::setPermissions(home.filePath(u"run"_qs),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return environment;
}

struct ChildResult {
    int exitCode = -1;
    QString output;
};

ChildResult runChild(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        return {-1, QString::fromUtf8(child.readAll()) + u"\n(timed out)"_qs};
    }
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromUtf8(child.readAll())};
}

// The secret, or "<error: ...>" when the read failed.
std::optional<QString> secretOf(SecretStore& store, const QString& account)
{
    const auto read = store.read(account);
    if (!read) return u"<error: "_qs + read.error() + u'>';
    return *read;
}

QString filterFor(const char* test)
{
    return u"--gtest_filter=TranslationKeychainSecretService."_qs + QString::fromLatin1(test);
}

constexpr auto kMissingKeyringTools =
    "dbus-run-session or gnome-keyring-daemon is missing (packages dbus-daemon, gnome-keyring)";

bool missingKeyringTools()
{
    return QStandardPaths::findExecutable(u"dbus-run-session"_qs).isEmpty() ||
           QStandardPaths::findExecutable(u"gnome-keyring-daemon"_qs).isEmpty();
}

// Runs one test of this program as `role` on a session bus of its own, served by a keyring daemon
// that `startDaemon` starts ("$1" is the daemon); the bus ends with the test program, and the daemon
// with it.
void runWithPrivateKeyring(const QString& startDaemon, const char* role, const char* test)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString script = startDaemon + u" >/dev/null || exit 97; exec \"$2\" \"$3\""_qs;
    const ChildResult result =
        runChild(QStandardPaths::findExecutable(u"dbus-run-session"_qs),
                 {u"--"_qs, u"sh"_qs, u"-c"_qs, script, u"sh"_qs,
                  QStandardPaths::findExecutable(u"gnome-keyring-daemon"_qs), programPath(), filterFor(test)},
                 childEnvironment(home, role));
    ASSERT_NE(result.exitCode, 97) << "the keyring daemon did not start:\n" << result.output.toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(u"[  PASSED  ] 1 test"_qs)) << result.output.toStdString();
}

} // namespace secret_service_test

using namespace secret_service_test;

TEST(TranslationKeychainSecretService, KeysRoundTripThroughAPrivateKeyring)
{
    if (inChild("keyring")) {
        LibsecretStore store;
        const QString account = u"tulvo-test-account"_qs;
        ASSERT_TRUE(store.remove(account)) << "nothing to remove is fine";
        EXPECT_EQ(secretOf(store, account), std::nullopt);

        auto written = store.write(account, u"sk-first"_qs);
        ASSERT_TRUE(written) << written.error().toStdString();
        ASSERT_TRUE(store.write(u"other-account"_qs, u"sk-other"_qs));
        ASSERT_TRUE(store.write(account, u"sk-second \u00e9"_qs)) << "replaces the item";
        EXPECT_EQ(secretOf(store, account), u"sk-second \u00e9"_qs);

        ASSERT_TRUE(store.remove(account));
        EXPECT_EQ(secretOf(store, account), std::nullopt);
        EXPECT_EQ(secretOf(store, u"other-account"_qs), u"sk-other"_qs);

        // A different service's items stay apart.
        LibsecretStore otherService(u"app.tulvo.elsewhere"_qs);
        EXPECT_EQ(secretOf(otherService, u"other-account"_qs), std::nullopt);
        return;
    }

    if (missingKeyringTools()) GTEST_SKIP() << kMissingKeyringTools;
    // The daemon unlocks (and first makes) the login keyring with the password on its input.
    runWithPrivateKeyring(u"printf 'tulvo-test' | \"$1\" --unlock --components=secrets"_qs, "keyring",
                          "KeysRoundTripThroughAPrivateKeyring");
}

TEST(TranslationKeychainSecretService, AKeyringWithoutItsDefaultCollectionSaysSoInPlainWords)
{
    if (inChild("no-login")) {
        LibsecretStore store;
        const auto written = store.write(u"tulvo-test-account"_qs, u"sk-first"_qs);
        if (written) {
            // The service made the collection through its own prompt: the key is kept there.
            EXPECT_EQ(secretOf(store, u"tulvo-test-account"_qs), u"sk-first"_qs);
            return;
        }
        EXPECT_TRUE(written.error().startsWith(u"the keyring has no default collection"_qs))
            << written.error().toStdString();

        // The settings page shows the keychain's message: the program's words and what to do, not the
        // service's.
        QTemporaryDir folder;
        settings_testing::SettingsRig settings(folder.filePath(u"settings.json"_qs));
        KeyLocalizer texts;
        const auto clock = std::make_shared<ManualClock>();
        TranslationKeychain keychain(std::make_shared<LibsecretStore>(), *settings.service,
                                     std::make_shared<ManualMainQueue>(clock), texts, clock, folder.path());
        const auto saved = keychain.save(u"sk-first"_qs, u"tulvo-test-account"_qs);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), u"translate.apiKey.noDefaultKeyring"_qs);
        return;
    }

    if (missingKeyringTools()) GTEST_SKIP() << kMissingKeyringTools;
    // Started without a password to unlock with, the daemon makes no login keyring; its default
    // alias still names one.
    runWithPrivateKeyring(u"\"$1\" --daemonize --components=secrets"_qs, "no-login",
                          "AKeyringWithoutItsDefaultCollectionSaysSoInPlainWords");
}

TEST(TranslationKeychainSecretService, WithoutASecretServiceSavingFailsAndNothingIsWritten)
{
    if (inChild("none")) {
        QTemporaryDir folder;
        settings_testing::SettingsRig settings(folder.filePath(u"settings.json"_qs));
        KeyLocalizer texts;
        const auto clock = std::make_shared<ManualClock>();
        const auto mainQueue = std::make_shared<ManualMainQueue>(clock);
        TranslationKeychain keychain(std::make_shared<LibsecretStore>(), *settings.service, mainQueue, texts,
                                     clock, folder.path());
        const auto saved = keychain.save(u"sk-never-stored"_qs, u"deepl"_qs);
        ASSERT_FALSE(saved);
        // In the program's words, whichever way the bus is missing.
        EXPECT_EQ(saved.error(), u"translate.apiKey.keyringUnreachable"_qs);
        keychain.invalidateCache();
        EXPECT_EQ(keychain.apiKey(u"deepl"_qs), std::nullopt);
        EXPECT_EQ(keychain.readProblem(u"deepl"_qs), u"translate.apiKey.keyringUnreachable"_qs);
        mainQueue->runPending();
        EXPECT_FALSE(keychain.hasKey(u"deepl"_qs));
        EXPECT_EQ(settings.service->current<TranslationSettings>().keyFlags,
                  (std::map<QString, bool>{{u"deepl"_qs, false}}))
            << "the failed read corrected the flag";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{u"settings.json"_qs}))
            << "no file holds the key";
        return;
    }

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A bus socket nobody listens on, and the address a session gets when its bus was silent at start.
    for (const QString& address : {u"unix:path="_qs + home.filePath(u"no-bus"_qs), u"disabled:"_qs}) {
        SCOPED_TRACE(address.toStdString());
        QProcessEnvironment environment = childEnvironment(home, "none");
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, address);
        const ChildResult result = runChild(
            programPath(), {filterFor("WithoutASecretServiceSavingFailsAndNothingIsWritten")}, environment);
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(u"[  PASSED  ] 1 test"_qs)) << result.output.toStdString();
        EXPECT_FALSE(result.output.contains(u"sk-never-stored"_qs)) << "the key is in no message";
    }
}

} // namespace tulvo::testing
