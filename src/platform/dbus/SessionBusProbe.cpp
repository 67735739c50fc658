#include "platform/dbus/SessionBusProbe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace tulvo {

namespace {

using Clock = std::chrono::steady_clock;

struct SocketAddress {
    std::string name;
    bool abstract = false;
};

// A value of a D-Bus address with its %XX escapes undone; none when an escape is broken.
std::optional<std::string> unescaped(std::string_view value)
{
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            result += value[i];
            continue;
        }
        if (i + 2 >= value.size()) return std::nullopt;
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int high = hex(value[i + 1]);
        const int low = hex(value[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        result += char(high * 16 + low);
        i += 2;
    }
    return result;
}

// The socket of one "unix:key=value,..." entry; none for any other entry.
std::optional<SocketAddress> socketOf(std::string_view entry)
{
    constexpr std::string_view kUnix = "unix:";
    if (!entry.starts_with(kUnix)) return std::nullopt;
    entry.remove_prefix(kUnix.size());
    while (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view{} : entry.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = pair.substr(0, equals);
        if (key != "path" && key != "abstract") continue;
        auto value = unescaped(pair.substr(equals + 1));
        if (!value || value->empty()) return std::nullopt;
        return SocketAddress{std::move(*value), key == "abstract"};
    }
    return std::nullopt;
}

int millisecondsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits for `events` on `fd` until `end`; whether they came.
bool waitFor(int fd, short events, Clock::time_point end)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsLeft(end));
        if (ready > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

SessionBusProbe::Answer handshake(const SocketAddress& address, Clock::time_point end)
{
    using Answer = SessionBusProbe::Answer;
    sockaddr_un socketName{};
    socketName.sun_family = AF_UNIX;
    const std::size_t room = sizeof socketName.sun_path - (address.abstract ? 1 : 0);
    if (address.name.size() >= room) return Answer::unreachable;
    char* path = socketName.sun_path + (address.abstract ? 1 : 0);
    std::memcpy(path, address.name.data(), address.name.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + (address.abstract ? 1 : 0) +
                                       address.name.size() + (address.abstract ? 0 : 1));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Answer::notProbed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    if (::connect(fd, reinterpret_cast<const sockaddr*>(&socketName), length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return Answer::unreachable;
        if (!waitFor(fd, POLLOUT, end)) return Answer::silent;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return Answer::unreachable;
    }

    // The credentials byte, then EXTERNAL authentication as this user (the uid in hex of its digits).
    char uid[32];
    std::snprintf(uid, sizeof uid, "%u", unsigned(::getuid()));
    std::string request(1, '\0');
    request += "AUTH EXTERNAL ";
    for (const char* digit = uid; *digit; ++digit) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", unsigned(static_cast<unsigned char>(*digit)));
        request += hex;
    }
    request += "\r\n";
    std::size_t sent = 0;
    while (sent < request.size()) {
        if (!waitFor(fd, POLLOUT, end)) return Answer::silent;
        const ssize_t written = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return Answer::unreachable;
        }
        sent += std::size_t(written);
    }

    // Any complete line is an answer: "OK <guid>" when we are let in, "REJECTED ..." when another
    // mechanism is wanted; either way the bus is alive and the bus library takes it from there.
    std::string reply;
    while (reply.find("\r\n") == std::string::npos) {
        if (reply.size() > 4096) return Answer::silent;
        if (!waitFor(fd, POLLIN, end)) return Answer::silent;
        char buffer[512];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0) return Answer::silent;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return Answer::silent;
        }
        reply.append(buffer, std::size_t(got));
    }
    const bool spoke =
        reply.starts_with("OK ") || reply.starts_with("REJECTED") || reply.starts_with("ERROR");
    if (!spoke) return Answer::silent;
    // Polite to the bus: end the conversation before going.
    static constexpr std::string_view kCancel = "CANCEL\r\n";
    (void)::send(fd, kCancel.data(), kCancel.size(), MSG_NOSIGNAL);
    return Answer::answers;
}

} // namespace

SessionBusProbe::Answer SessionBusProbe::probe(const std::string& address, std::chrono::milliseconds deadline)
{
    const Clock::time_point end = Clock::now() + deadline;
    std::string_view rest = address;
    // The bus library tries the entries in order; the first one that can be tried decides.
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view entry = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
        if (entry.empty()) continue;
        const std::optional<SocketAddress> socket = socketOf(entry);
        if (!socket) return Answer::notProbed;
        const Answer answer = handshake(*socket, end);
        if (answer != Answer::unreachable) return answer;
    }
    return address.empty() ? Answer::notProbed : Answer::unreachable;
}

SessionBusProbe::Answer SessionBusProbe::probeSessionBus(std::chrono::milliseconds deadline)
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return probe(address, deadline);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return Answer::notProbed;
    const std::string path = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return Answer::notProbed;
    return handshake(SocketAddress{path, false}, Clock::now() + deadline);
}

const char* SessionBusProbe::describe(Answer answer)
{
    switch (answer) {
    case Answer::answers: return "answers";
    case Answer::silent: return "takes connections but does not answer";
    case Answer::unreachable: return "cannot be reached";
    case Answer::notProbed: return "was not probed";
    }
    return "";
}

} // namespace tulvo
