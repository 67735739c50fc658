#include "sync/SyncServerIdentity.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace {

using P = SyncServerSettings::Problem;

SyncServerSettings serverOf(const char* host, std::int64_t port = 5432, const char* database = "tulvo",
                            const char* user = "ada")
{
    return {QString::fromLatin1(host), port, QString::fromLatin1(database), QString::fromLatin1(user)};
}

} // namespace

TEST(SyncServerIdentityTest, TheFieldsAreCheckedInFormOrder)
{
    struct Case {
        SyncServerSettings settings;
        std::optional<P> problem;
    };
    const Case cases[] = {
        {serverOf(""), P::hostMissing},
        {serverOf("db.example.org sslmode=disable"), P::hostInvalid},
        {serverOf("postgresql://db.example.org"), P::hostInvalid},
        {serverOf("db'x"), P::hostInvalid},
        {serverOf("db\\x"), P::hostInvalid},
        {serverOf("db.example.org", 0), P::portOutOfRange},
        {serverOf("db.example.org", 65536), P::portOutOfRange},
        {serverOf("db.example.org", 5432, ""), P::databaseMissing},
        {serverOf("db.example.org", 5432, "tulvo", ""), P::userMissing},
        {serverOf("db.example.org"), std::nullopt},
        {serverOf("/run/postgresql", 5433), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto checked = c.settings.check();
        EXPECT_EQ(checked ? std::nullopt : std::optional(checked.error()), c.problem)
            << c.settings.host.toStdString();
    }
}

TEST(SyncServerIdentityTest, OnlyASocketFolderIsALocalServer)
{
    EXPECT_TRUE(serverOf("/run/postgresql").isLocalSocket());
    EXPECT_FALSE(serverOf("db.example.org").isLocalSocket());
    EXPECT_FALSE(serverOf("localhost").isLocalSocket());
}

TEST(SyncServerIdentityTest, TheIdentityAndTheKeyringAccountsNameTheServer)
{
    const SyncServerSettings s = serverOf("db.example.org", 6543);
    EXPECT_EQ(s.identity(), QStringLiteral("ada@db.example.org/tulvo"));
    EXPECT_EQ(s.passwordAccount(), QStringLiteral("ada@db.example.org:6543/tulvo"));
    EXPECT_EQ(s.keyAccount(), QStringLiteral("ada@db.example.org/tulvo#key"));
    // Another database is another identity.
    EXPECT_NE(serverOf("db.example.org", 6543, "other").identity(), s.identity());
    EXPECT_TRUE(serverOf("").identity().isEmpty());
    EXPECT_TRUE(serverOf("").keyAccount().isEmpty());

    SyncSettings settings;
    EXPECT_TRUE(syncServerIdentity(settings).isEmpty());
    settings.serverHost = QStringLiteral(" db.example.org ");
    settings.serverDatabase = QStringLiteral("tulvo");
    settings.serverUser = QStringLiteral("ada");
    EXPECT_EQ(syncServerIdentity(settings), QStringLiteral("ada@db.example.org/tulvo"));
}

} // namespace tulvo
