// The PostgreSQL client module's entry point (PostgresClientModule.h).

#include "platform/postgres/PostgresClientModule.h"

#include <QtGlobal>

#include <type_traits>

namespace {

// The listener is a cloud connection used only for its announcements.
class PostgresChangeListener final : public tulvo::PostgresChangeListening {
public:
    explicit PostgresChangeListener(const tulvo::PostgresConnectionSettings& settings)
        : m_connection(settings)
    {
        // Listening from now on; a server not reached yet is connected to by the first wait.
        (void)m_connection.connect();
    }

    tulvo::CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop,
                                                            std::chrono::milliseconds timeout) override
    {
        return m_connection.waitForChanges(stop, timeout);
    }

private:
    tulvo::PostgresCloudDatabase m_connection;
};

} // namespace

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
        .openListener = [](const tulvo::PostgresConnectionSettings& settings)
            -> tulvo::PostgresChangeListening* { return new PostgresChangeListener(settings); },
    };
    return &functions;
}
