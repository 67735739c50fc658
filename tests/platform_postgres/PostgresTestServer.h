#pragma once

// The one private PostgreSQL cluster of this test program, started on first use and stopped when the
// program ends (also after failed tests). It holds a template database set up by the repository's
// setup script with two accounts, "alice" and "bob"; every test gets a fresh copy of it.

#include "fakes/PrivatePostgresCluster.h"
#include "platform/postgres/PostgresCloudDatabase.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace tulvo::testing {

inline constexpr const char* kAlicePassword = "alice's \"secret\" \\ 1";
inline constexpr const char* kBobPassword = "bob-secret";

class PostgresTestServer : public ::testing::Environment {
public:
    // The running server, or why there is none (for GTEST_SKIP when the server is not installed, for
    // a failure otherwise).
    static PostgresTestServer& instance();

    // Starts the cluster and makes the template on first use; an error text when that failed.
    std::optional<QString> ensureStarted();
    bool serverMissing() const { return PrivatePostgresCluster::unavailableReason().has_value(); }

    // A new database copied from the template.
    std::expected<QString, QString> freshDatabase();

    PrivatePostgresCluster& cluster() { return *m_cluster; }
    PostgresConnectionSettings settings(const QString& database, const QString& role) const;
    // The setup script of the repository, run as the server's superuser.
    CommandRun runSetupScript(const QStringList& arguments, const QByteArray& input = {}) const;

    void TearDown() override { m_cluster.reset(); }

private:
    std::unique_ptr<PrivatePostgresCluster> m_cluster;
    std::optional<QString> m_startError;
    bool m_tried = false;
    int m_databases = 0;
};

// In a test: skips when the server programs are missing, fails when the server does not start.
#define TULVO_REQUIRE_POSTGRES()                                                                             \
    do {                                                                                                     \
        auto& server_ = ::tulvo::testing::PostgresTestServer::instance();                                    \
        if (auto reason_ = ::tulvo::testing::PrivatePostgresCluster::unavailableReason())                    \
            GTEST_SKIP() << reason_->toStdString();                                                          \
        if (auto error_ = server_.ensureStarted()) FAIL() << error_->toStdString();                          \
    } while (false)

} // namespace tulvo::testing
