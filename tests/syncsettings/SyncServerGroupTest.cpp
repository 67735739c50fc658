#include "SyncSettingsFixture.h"

#include "syncsettings/SyncServerGroup.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tulvo {

class SyncServerGroupTest : public SyncSettingsFixture {
protected:
    std::unique_ptr<SyncServerGroup> makeGroup(bool withCheck = true)
    {
        auto group = std::make_unique<SyncServerGroup>(SyncServerGroupDeps{
            .settings = settings,
            .texts = *texts,
            .navigator = navigator,
            .mainQueue = mainQueue,
            .executor = executor,
            .secrets = secrets,
            .probing = withCheck ? probing : nullptr,
            .passwordStored = [this] { ++passwordsStored; },
        });
        group->resize(600, 400);
        group->show();
        return group;
    }
    static void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }
    void typeServer(SyncServerGroup& group, const QString& host)
    {
        type(group.hostField(), host);
        type(group.databaseField(), QStringLiteral("tulvo"));
        type(group.userField(), QStringLiteral("ada"));
    }
    QByteArray settingsFile() const
    {
        QFile file(folder.filePath(QStringLiteral("settings.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int passwordsStored = 0;
};

TEST_F(SyncServerGroupTest, TheFieldsAreWrittenToTheSettingsAndFollowThem)
{
    auto group = makeGroup();
    EXPECT_EQ(group->portField()->text(), QStringLiteral("5432"));
    typeServer(*group, QStringLiteral("sync.example.org"));
    type(group->portField(), QStringLiteral("6543"));
    const SyncSettings& now = settings.current<SyncSettings>();
    EXPECT_EQ(now.serverHost, QStringLiteral("sync.example.org"));
    EXPECT_EQ(now.serverPort, 6543);
    EXPECT_EQ(now.serverDatabase, QStringLiteral("tulvo"));
    EXPECT_EQ(now.serverUser, QStringLiteral("ada"));
    EXPECT_EQ(syncServerIdentity(now), QStringLiteral("ada@sync.example.org/tulvo"));
    settings.set(&SyncSettings::serverUser, QStringLiteral("grace"));
    EXPECT_EQ(group->userField()->text(), QStringLiteral("grace"));
}

TEST_F(SyncServerGroupTest, AHostCarryingItsOwnConnectionOptionsIsRefused)
{
    auto group = makeGroup();
    typeServer(*group, QStringLiteral("sync.example.org"));
    const QString refused[] = {QStringLiteral("sync.example.org sslmode=disable"),
                               QStringLiteral("postgresql://sync.example.org/tulvo?sslmode=disable"),
                               QStringLiteral("host='evil'")};
    for (const QString& host : refused) {
        type(group->hostField(), host);
        EXPECT_EQ(settings.current<SyncSettings>().serverHost, QStringLiteral("sync.example.org"))
            << host.toStdString();
        EXPECT_EQ(group->statusLine()->text(), localized("sync.server.problem.hostInvalid"));
    }
    type(group->portField(), QStringLiteral("0"));
    EXPECT_EQ(settings.current<SyncSettings>().serverPort, 5432);
}

TEST_F(SyncServerGroupTest, ThePasswordGoesToTheKeyringAndNeverToTheSettingsFile)
{
    auto group = makeGroup();
    typeServer(*group, QStringLiteral("sync.example.org"));
    type(group->passwordField(), QStringLiteral("pa55-w0rd-unique"));
    EXPECT_EQ(secrets->writes(), 0); // not on the GUI thread
    EXPECT_EQ(passwordsStored, 0);
    settle();
    // Told once it is stored, so that sync can start again with it.
    EXPECT_EQ(passwordsStored, 1);
    EXPECT_EQ(secrets->item(QStringLiteral("ada@sync.example.org:5432/tulvo")),
              QStringLiteral("pa55-w0rd-unique"));
    EXPECT_EQ(group->statusLine()->text(), localized("sync.server.passwordSaved"));
    EXPECT_FALSE(settingsFile().isEmpty());
    EXPECT_FALSE(settingsFile().contains("pa55-w0rd-unique"));

    secrets->writeFailure = QStringLiteral("no keyring");
    type(group->passwordField(), QStringLiteral("another"));
    settle();
    EXPECT_EQ(group->statusLine()->text(),
              texts->text(QStringLiteral("sync.server.passwordFailed"), QStringLiteral("no keyring")));
    EXPECT_EQ(passwordsStored, 1);
}

TEST_F(SyncServerGroupTest, TheConnectionCheckRunsOffTheGuiThreadAndReportsEachAnswer)
{
    using O = SyncServerProbe::Outcome;
    auto group = makeGroup();
    typeServer(*group, QStringLiteral("sync.example.org"));
    secrets->put(QStringLiteral("ada@sync.example.org:5432/tulvo"), QStringLiteral("stored"));
    struct Case {
        O outcome;
        const char* message;
        QString expected;
    };
    const Case cases[] = {
        {O::reachable, "",
         texts->text(QStringLiteral("sync.server.probe.reachable"), QStringLiteral("sync.example.org"))},
        {O::authenticationFailed, "password authentication failed for user \"ada\"",
         texts->text(QStringLiteral("sync.server.probe.authenticationFailed"),
                     QStringLiteral("password authentication failed for user \"ada\""))},
        {O::tlsRefused, "server does not support SSL",
         texts->text(QStringLiteral("sync.server.probe.tlsRefused"), QStringLiteral("sync.example.org"),
                     QStringLiteral("server does not support SSL"))},
        {O::unreachable, "Connection refused",
         texts->text(QStringLiteral("sync.server.probe.unreachable"), QStringLiteral("Connection refused"))},
    };
    for (const Case& c : cases) {
        probing->answer = {c.outcome, QString::fromLatin1(c.message)};
        group->testButton()->click();
        EXPECT_TRUE(group->isTesting());
        EXPECT_FALSE(group->testButton()->isEnabled());
        EXPECT_EQ(group->statusLine()->text(), localized("sync.server.testing"));
        settle();
        EXPECT_FALSE(group->isTesting());
        EXPECT_TRUE(group->testButton()->isEnabled());
        EXPECT_EQ(group->statusLine()->text(), c.expected);
    }
    const auto calls = probing->calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].server, exampleServer());
    // Nothing typed: the stored password.
    EXPECT_EQ(calls[0].password, QStringLiteral("stored"));

    // A typed password is the one checked.
    group->passwordField()->setText(QStringLiteral("typed"));
    group->testButton()->click();
    settle();
    EXPECT_EQ(probing->calls().back().password, QStringLiteral("typed"));
}

TEST_F(SyncServerGroupTest, AnIncompleteServerIsNotCheckedAndWithoutACheckThereIsNoButton)
{
    auto group = makeGroup();
    type(group->hostField(), QStringLiteral("sync.example.org"));
    group->testButton()->click();
    EXPECT_EQ(executor->pending(), 0u);
    EXPECT_EQ(group->statusLine()->text(), localized("sync.server.problem.databaseMissing"));
    EXPECT_TRUE(probing->calls().empty());

    auto plain = makeGroup(false);
    EXPECT_EQ(plain->testButton(), nullptr);
    // No button and nothing to say leave no empty row at the end of the group.
    EXPECT_FALSE(plain->statusLine()->isVisible());
    typeServer(*plain, QStringLiteral("sync.example.org"));
    type(plain->passwordField(), QStringLiteral("secret"));
    settle();
    EXPECT_TRUE(plain->statusLine()->isVisible());
    EXPECT_EQ(plain->statusLine()->text(), localized("sync.server.passwordSaved"));
}

TEST_F(SyncServerGroupTest, ACheckAnsweredAfterTheGroupIsGoneIsDropped)
{
    auto group = makeGroup();
    typeServer(*group, QStringLiteral("/run/postgresql"));
    group->testButton()->click();
    group.reset();
    settle();
    EXPECT_EQ(probing->calls().size(), 1u);
    EXPECT_EQ(probing->calls()[0].server.host, QStringLiteral("/run/postgresql"));
}

} // namespace tulvo
