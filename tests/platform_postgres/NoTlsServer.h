#pragma once

// A server on a loopback TCP port that turns down the TLS request every client here opens with ("N")
// and keeps the first packet it was sent: a client that asks for TLS sends an SSLRequest (length 8,
// code 80877103) before anything else, so that packet shows whether a login went out first.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

namespace tulvo::testing {

class NoTlsServer {
public:
    NoTlsServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::jthread([this] {
            for (;;) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client < 0) return;
                char packet[8] = {};
                std::size_t got = 0;
                while (got < sizeof packet) {
                    const ssize_t n = ::read(client, packet + got, sizeof packet - got);
                    if (n <= 0) break;
                    got += std::size_t(n);
                }
                {
                    std::lock_guard lock(m_mutex);
                    if (!m_first) m_first = QByteArray(packet, qsizetype(got));
                }
                m_arrived.notify_all();
                (void)!::write(client, "N", 1);
                ::close(client);
            }
        });
    }
    ~NoTlsServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread = {};
        ::close(m_listener);
    }
    NoTlsServer(const NoTlsServer&) = delete;
    NoTlsServer& operator=(const NoTlsServer&) = delete;

    int port() const { return m_port; }

    // The first packet a client sent, once one came (empty when none came within 30 s).
    QByteArray firstPacket()
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(30), [this] { return m_first.has_value(); });
        return m_first.value_or(QByteArray());
    }

private:
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::optional<QByteArray> m_first;
    std::jthread m_thread;
};

} // namespace tulvo::testing
