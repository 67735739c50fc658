#pragma once

// The PostgreSQL client as the application has it: a module loaded the first time a sync server is
// checked or the sync connects (core/ModuleLoader.h). libpq maps a dozen libraries of its own (LDAP,
// SASL, GnuTLS and theirs) that every launch would otherwise load for a feature few sessions use.
//
// Without the module (not installed, or a library of its own missing) sync is not available: the
// check answers the server unreachable and the cloud answers every call serviceUnavailable, both
// saying why, through the errors their callers already show. Every member may be called from any
// thread; the module is loaded once, by the first call that needs it.

#include "platform/postgres/PostgresCloudDatabase.h"
#include "platform/postgres/PostgresServerProbe.h"

#include <QString>

#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace tulvo {

class CloudDatabase;
class ModuleLoader;

// A connection of its own that hears of the account's other devices' changes: the waiting side of
// PostgresCloudDatabase (waitForChanges), without its records. Used from one thread at a time.
class PostgresChangeListening {
public:
    virtual ~PostgresChangeListening() = default;
    // PostgresCloudDatabase::waitForChanges: the zones changed, or none after `timeout`; a stop
    // answers operationCancelled. Connects again first when the connection was lost.
    virtual CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop,
                                                             std::chrono::milliseconds timeout) = 0;

protected:
    PostgresChangeListening() = default;
    PostgresChangeListening(const PostgresChangeListening&) = default;
    PostgresChangeListening& operator=(const PostgresChangeListening&) = default;
};

namespace postgres_module {

// `const Functions* tulvo_postgres_client()`: the client's functions, which live as long as the process.
inline constexpr char name[] = "tulvo-postgres";
inline constexpr char entry[] = "tulvo_postgres_client";

struct Functions {
    // PostgresServerProbe::probe.
    PostgresServerProbeResult (*probe)(const PostgresConnectionSettings& settings,
                                       std::chrono::milliseconds timeout);
    // A new PostgresCloudDatabase on `settings`; the caller owns it.
    CloudDatabase* (*openCloud)(const PostgresConnectionSettings& settings);
    // A new listener on a connection of its own to `settings`, listening already when the server
    // answered (else from its first wait); the caller owns it. Blocks while it connects.
    PostgresChangeListening* (*openListener)(const PostgresConnectionSettings& settings);
};
using Entry = const Functions* (*)();

} // namespace postgres_module

class PostgresClientModule {
public:
    // Loads the module through `loader` (the application's, over the executable's folder).
    explicit PostgresClientModule(std::shared_ptr<ModuleLoader> loader);
    ~PostgresClientModule();
    PostgresClientModule(const PostgresClientModule&) = delete;
    PostgresClientModule& operator=(const PostgresClientModule&) = delete;

    // The module's functions, loading it on the first call; otherwise why sync is not available.
    std::expected<const postgres_module::Functions*, QString> functions();

    // PostgresServerProbe::probe through the module; without it, unreachable with the reason.
    PostgresServerProbeResult probe(const PostgresConnectionSettings& settings,
                                    std::chrono::milliseconds timeout = PostgresServerProbe::kConnectTimeout);

    // A cloud on `settings` (it connects on its first call); without the module, one whose every
    // call answers serviceUnavailable with the reason. Never null.
    std::unique_ptr<CloudDatabase> openCloud(const PostgresConnectionSettings& settings);

    // A listener for the other devices' changes on `settings` (it connects now, which blocks); none
    // without the module, where only polling brings those changes.
    std::unique_ptr<PostgresChangeListening> openListener(const PostgresConnectionSettings& settings);

private:
    std::shared_ptr<ModuleLoader> m_loader;
    std::once_flag m_loaded;
    std::expected<const postgres_module::Functions*, QString> m_functions;
};

} // namespace tulvo
