// The PostgreSQL client module's entry point (PostgresClientModule.h).

#include "platform/postgres/PostgresClientModule.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT const tulvo::postgres_module::Functions* tulvo_postgres_client()
{
    static_assert(std::is_same_v<decltype(&tulvo_postgres_client), tulvo::postgres_module::Entry>);
    static constexpr tulvo::postgres_module::Functions functions{
        .probe =
            [](const tulvo::PostgresConnectionSettings& settings, std::chrono::milliseconds timeout) {
                return tulvo::PostgresServerProbe::probe(settings, timeout);
            },
        .openCloud = [](const tulvo::PostgresConnectionSettings& settings) -> tulvo::CloudDatabase* {
            return new tulvo::PostgresCloudDatabase(settings);
        },
    };
    return &functions;
}
