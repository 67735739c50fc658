#include "platform/dbus/SessionBusProbe.h"

#include "fakes/PrivateSessionBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

namespace tulvo::testing {

namespace {

using Answer = SessionBusProbe::Answer;
using namespace std::chrono_literals;

// A Unix socket that takes connections (the kernel completes them) and never says a word.
class SilentListener {
public:
    explicit SilentListener(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd, 16) == 0;
    }
    ~SilentListener()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    bool listening() const { return m_listening; }

private:
    int m_fd;
    bool m_listening = false;
};

} // namespace

TEST(SessionBusProbe, TellsASilentBusFromAnAnsweringOneWithinTheDeadline)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string silentPath = folder.filePath(QStringLiteral("silent")).toStdString();
    SilentListener silent(silentPath);
    ASSERT_TRUE(silent.listening());
    auto bus = PrivateSessionBus::start(folder.path(), QStringLiteral("tulvo-session-bus-probe-test"));
    ASSERT_TRUE(bus.has_value()) << bus.error().toStdString();
    const std::string answering = (*bus)->address().toStdString();
    const std::string missing = "unix:path=" + folder.filePath(QStringLiteral("none")).toStdString();

    struct Case {
        const char* name;
        std::string address;
        Answer expected;
    };
    const Case cases[] = {
        {"a bus that answers", answering, Answer::answers},
        {"a socket that takes the connection and says nothing", "unix:path=" + silentPath, Answer::silent},
        {"the path escaped as addresses may escape it",
         "unix:path=" + std::string(silentPath).replace(0, 1, "%2f"), Answer::silent},
        {"nothing at the path", missing, Answer::unreachable},
        {"an unreachable entry, then the silent one, as the bus library tries them",
         missing + ";unix:path=" + silentPath, Answer::silent},
        {"an unreachable entry, then one that answers", missing + ";" + answering, Answer::answers},
        {"a transport the probe does not speak", "tcp:host=127.0.0.1,port=1", Answer::notProbed},
        {"a broken escape", "unix:path=%zz", Answer::notProbed},
        {"no address", "", Answer::notProbed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(SessionBusProbe::probe(c.address, 300ms), c.expected) << c.address;
        // Never much beyond its deadline, whatever the other end does.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
}

} // namespace tulvo::testing
