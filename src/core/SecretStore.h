#pragma once

// The seam of the desktop's secret service: one secret per account of one service (each store is
// made for its service). Calls block on the service: make them off the GUI thread.

#include <QString>

#include <expected>
#include <optional>

namespace tulvo {

// What a store's failure means to the person who has to act on it.
enum class SecretStoreProblem {
    // No secret service answers on the session bus (none running, no bus at all).
    unreachable,
    // The service has no default collection to keep items in, and none could be made.
    noDefaultCollection,
    // Anything else: the description says what.
    other,
};

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The kind of failure a description given by this store tells of.
    virtual SecretStoreProblem problemOf(const QString& description) const
    {
        (void)description;
        return SecretStoreProblem::other;
    }

    // The account's secret; none when there is no item. The error describes the failure (it never
    // holds a secret).
    virtual std::expected<std::optional<QString>, QString> read(const QString& account) = 0;
    // Stores the secret, replacing the account's item when there is one.
    virtual std::expected<void, QString> write(const QString& account, const QString& secret) = 0;
    // Removes the account's item; success also when there was none.
    virtual std::expected<void, QString> remove(const QString& account) = 0;

protected:
    SecretStore() = default;
    SecretStore(const SecretStore&) = default;
    SecretStore& operator=(const SecretStore&) = default;
};

} // namespace tulvo
