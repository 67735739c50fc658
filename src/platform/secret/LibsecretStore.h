#pragma once

// The secret service of the desktop (GNOME Keyring, KWallet, KeePassXC: anything that offers
// org.freedesktop.secrets) through libsecret. Items carry the schema named after the service and one
// attribute, "account"; they are stored in the default collection under a label that names the
// service and the account. Where the keyring has no default collection (its "default" alias names a
// "login" keyring that was never made), one is made through the service's own prompt, and when that
// cannot be, the write says so in plain words. Without a secret service every call fails with the
// library's description; nothing is ever written to a plain file.
//
// Threads: calls block on the session bus (and on the keyring's unlock prompt, when it asks) and may
// come from any thread; never call them on the GUI thread.

#include "translation/TranslationKeychain.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tulvo {

class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(QString service = QString::fromUtf16(TranslationKeychain::service));
    ~LibsecretStore() override;
    LibsecretStore(const LibsecretStore&) = delete;
    LibsecretStore& operator=(const LibsecretStore&) = delete;

    std::expected<std::optional<QString>, QString> read(const QString& account) override;
    std::expected<void, QString> write(const QString& account, const QString& secret) override;
    std::expected<void, QString> remove(const QString& account) override;
    // Tells the store's own descriptions of an unreachable service and of a missing default
    // collection from the rest.
    SecretStoreProblem problemOf(const QString& description) const override;

private:
    struct Schema;
    QString m_service;
    std::unique_ptr<Schema> m_schema;
};

} // namespace tulvo
