#include "sync/SyncServerIdentity.h"

namespace tulvo {

namespace {

constexpr std::int64_t kHighestPort = 65535;

bool hostIsSafe(const QString& host)
{
    for (const QChar c : host) {
        if (c.isSpace() || c == u'=' || c == u'\'' || c == u'"' || c == u'\\' || c == QChar(0)) return false;
    }
    // A URI would be read by the client library as a whole connection string.
    return !host.contains(QStringLiteral("://"));
}

} // namespace

SyncServerSettings SyncServerSettings::of(const SyncSettings& settings)
{
    return {settings.serverHost.trimmed(), settings.serverPort, settings.serverDatabase.trimmed(),
            settings.serverUser.trimmed()};
}

bool SyncServerSettings::isEmpty() const
{
    return host.isEmpty() && database.isEmpty() && user.isEmpty();
}

bool SyncServerSettings::isLocalSocket() const
{
    return host.startsWith(u'/');
}

std::expected<void, SyncServerSettings::Problem> SyncServerSettings::check() const
{
    if (host.isEmpty()) return std::unexpected(Problem::hostMissing);
    if (!hostIsSafe(host)) return std::unexpected(Problem::hostInvalid);
    if (port < 1 || port > kHighestPort) return std::unexpected(Problem::portOutOfRange);
    if (database.isEmpty()) return std::unexpected(Problem::databaseMissing);
    if (user.isEmpty()) return std::unexpected(Problem::userMissing);
    return {};
}

QString SyncServerSettings::identity() const
{
    if (!isComplete()) return {};
    return user + u'@' + host + u'/' + database;
}

QString SyncServerSettings::passwordAccount() const
{
    if (!isComplete()) return {};
    return user + u'@' + host + u':' + QString::number(port) + u'/' + database;
}

QString SyncServerSettings::keyAccount() const
{
    const QString base = identity();
    return base.isEmpty() ? QString() : base + QStringLiteral("#key");
}

QString syncServerIdentity(const SyncSettings& settings)
{
    return SyncServerSettings::of(settings).identity();
}

} // namespace tulvo
