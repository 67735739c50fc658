#include "platform/postgres/PostgresConnectionParameters.h"

namespace tulvo {

namespace {

// The system's certificate authorities, which a TLS server's certificate is checked against by
// default (Debian's ca-certificates bundle).
constexpr const char* kSystemCertificates = "/etc/ssl/certs/ca-certificates.crt";

} // namespace

PostgresConnectionParameters::PostgresConnectionParameters(const PostgresConnectionSettings& settings,
                                                           int connectTimeoutSeconds)
{
    const bool local = PostgresCloudDatabase::isLocalSocket(settings);
    std::vector<std::pair<const char*, QByteArray>> pairs{
        {"host", settings.host.isEmpty() ? QByteArray(kDefaultSocketFolder) : settings.host.toUtf8()},
        {"port", QByteArray::number(settings.port)},
        {"dbname", settings.database.toUtf8()},
        {"user", settings.user.toUtf8()},
        {"connect_timeout", QByteArray::number(connectTimeoutSeconds)},
        {"client_encoding", QByteArray("UTF8")},
        {"application_name", QByteArray("tulvo")},
        // A local socket needs no TLS; anything else is TLS with the certificate checked for the host.
        {"sslmode", QByteArray(local ? "disable" : "verify-full")},
    };
    if (!local) {
        pairs.emplace_back("sslrootcert", settings.rootCertificateFile.isEmpty()
                                              ? QByteArray(kSystemCertificates)
                                              : settings.rootCertificateFile.toUtf8());
    }
    m_held.reserve(pairs.size());
    for (auto& [key, value] : pairs) {
        m_held.push_back(std::move(value));
        m_keys.push_back(key);
        m_values.push_back(m_held.back().constData());
    }
    if (!settings.password.isEmpty()) {
        m_password = settings.password.toUtf8();
        m_keys.push_back("password");
        m_values.push_back(m_password.constData());
    }
    m_keys.push_back(nullptr);
    m_values.push_back(nullptr);
}

bool PostgresConnectionParameters::namesOneHost(const PostgresConnectionSettings& settings)
{
    return !settings.host.contains(u',');
}

PostgresConnectionParameters::~PostgresConnectionParameters()
{
    m_password.fill('\0');
}

} // namespace tulvo
