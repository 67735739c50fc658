#include "platform/secret/LibsecretStore.h"

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <optional>

namespace tulvo {

struct LibsecretStore::Schema {
    QByteArray name;
    SecretSchema schema{};
};

namespace libsecret_detail {

constexpr auto kAccountAttribute = "account";

constexpr auto kUnreachable = "no secret service can be reached on the session bus";

// Whether the error says the bus or the service on it cannot be reached: no bus address, a bus
// that does not answer, no service owning the secret service's name.
bool isUnreachable(const GError* error)
{
    if (error->domain == G_IO_ERROR) return true;
    if (error->domain != G_DBUS_ERROR) return false;
    switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_BAD_ADDRESS:
    case G_DBUS_ERROR_NO_NETWORK:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND: return true;
    default: return false;
    }
}

// Takes the error (freeing it) and returns its description, or the fallback when there is none. An
// unreachable service is described in the store's own words first (its callers tell it by them),
// the library's after them.
QString takeError(GError* error, const char* fallback)
{
    if (!error) return QString::fromUtf8(fallback);
    QString description = QString::fromUtf8(error->message);
    if (isUnreachable(error))
        description = QString::fromUtf8(kUnreachable) + QStringLiteral(": ") + description;
    g_error_free(error);
    return description;
}

// The default collection the store writes to is not there: the "default" alias names a collection
// (GNOME Keyring's "login", typically) that was never made or has been deleted.
bool isMissingCollection(const GError* error)
{
    if (!error) return false;
    const QString message = QString::fromUtf8(error->message);
    return (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
            message.contains(u"Object does not exist at path")) &&
           message.contains(u"/org/freedesktop/secrets/collection/");
}

constexpr auto kNoDefaultCollection =
    "the keyring has no default collection to keep it in (no \"login\" keyring), and none could be made";

// Makes the default collection through the service, which asks the user for its password in its own
// prompt; the reason it could not, else nothing.
std::optional<QString> makeDefaultCollection()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) return takeError(error, "the secret service failed");
    SecretCollection* collection = secret_collection_create_sync(
        service, "Login", SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_CREATE_NONE, nullptr, &error);
    g_object_unref(service);
    if (!collection) return takeError(error, "the secret service made no collection");
    g_object_unref(collection);
    return std::nullopt;
}

} // namespace libsecret_detail

LibsecretStore::LibsecretStore(QString service)
    : m_service(std::move(service)), m_schema(std::make_unique<Schema>())
{
    m_schema->name = m_service.toUtf8();
    m_schema->schema.name = m_schema->name.constData();
    m_schema->schema.flags = SECRET_SCHEMA_NONE;
    m_schema->schema.attributes[0] = {libsecret_detail::kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    m_schema->schema.attributes[1] = {nullptr, SecretSchemaAttributeType(0)};
}

LibsecretStore::~LibsecretStore() = default;

std::expected<std::optional<QString>, QString> LibsecretStore::read(const QString& account)
{
    const QByteArray accountBytes = account.toUtf8();
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(&m_schema->schema, nullptr, &error, libsecret_detail::kAccountAttribute,
                                    accountBytes.constData(), nullptr);
    if (error) {
        if (secret) secret_password_free(secret);
        return std::unexpected(libsecret_detail::takeError(error, "the secret service failed"));
    }
    if (!secret) return std::optional<QString>();
    QString text = QString::fromUtf8(secret);
    // The library's copy lives in memory that is wiped when freed.
    secret_password_free(secret);
    return std::optional<QString>(std::move(text));
}

std::expected<void, QString> LibsecretStore::write(const QString& account, const QString& secret)
{
    const QByteArray accountBytes = account.toUtf8();
    const QByteArray label = (m_service + QStringLiteral(" (") + account + u')').toUtf8();
    QByteArray secretBytes = secret.toUtf8();
    auto store = [&](GError*& error) {
        return secret_password_store_sync(
            &m_schema->schema, SECRET_COLLECTION_DEFAULT, label.constData(), secretBytes.constData(), nullptr,
            &error, libsecret_detail::kAccountAttribute, accountBytes.constData(), nullptr);
    };
    GError* error = nullptr;
    gboolean stored = store(error);
    if (libsecret_detail::isMissingCollection(error)) {
        g_clear_error(&error);
        if (const auto failed = libsecret_detail::makeDefaultCollection()) {
            secretBytes.fill('\0');
            return std::unexpected(QString::fromUtf8(libsecret_detail::kNoDefaultCollection) +
                                   QStringLiteral(": ") + *failed);
        }
        stored = store(error);
    }
    secretBytes.fill('\0');
    if (!stored || error)
        return std::unexpected(
            libsecret_detail::takeError(error, "the secret service did not store the item"));
    return {};
}

SecretStoreProblem LibsecretStore::problemOf(const QString& description) const
{
    if (description.startsWith(QString::fromUtf8(libsecret_detail::kUnreachable)))
        return SecretStoreProblem::unreachable;
    if (description.startsWith(QString::fromUtf8(libsecret_detail::kNoDefaultCollection)))
        return SecretStoreProblem::noDefaultCollection;
    return SecretStoreProblem::other;
}

std::expected<void, QString> LibsecretStore::remove(const QString& account)
{
    const QByteArray accountBytes = account.toUtf8();
    GError* error = nullptr;
    // False without an error when there was no item: that is success here.
    secret_password_clear_sync(&m_schema->schema, nullptr, &error, libsecret_detail::kAccountAttribute,
                               accountBytes.constData(), nullptr);
    if (error) return std::unexpected(libsecret_detail::takeError(error, "the secret service failed"));
    return {};
}

} // namespace tulvo
