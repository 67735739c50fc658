#include "moviewriter/MovieFragments.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

// A box header: a 32-bit size and the type, then the 64-bit size when the first is 1.
constexpr std::size_t kHeaderBytes = 16;

// Fills `header` with up to kHeaderBytes from `at`; how many bytes it read, or -1 on an error.
using HeaderReader = std::function<long long(std::uint64_t at, std::uint8_t* header, std::size_t want)>;

std::uint64_t bigEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Walks the top-level boxes of a movie of `size` bytes. Errors are none.
std::optional<std::int64_t> scan(std::uint64_t size, const HeaderReader& read, bool* failed)
{
    std::uint64_t at = 0;
    bool movie = false;
    bool fragmentOpen = false;
    std::optional<std::int64_t> whole;
    while (at + 8 <= size) {
        std::uint8_t header[kHeaderBytes] = {};
        const long long got = read(at, header, std::size_t(std::min<std::uint64_t>(kHeaderBytes, size - at)));
        if (got < 8) {
            *failed = got < 0;
            break;
        }
        std::uint64_t boxSize = bigEndian(header, 4);
        std::uint64_t headerSize = 8;
        if (boxSize == 1) {
            if (got < 16) break;
            boxSize = bigEndian(header + 8, 8);
            headerSize = 16;
        }
        // Size 0 (up to the end of the file) is a box that was never closed.
        if (boxSize < headerSize || boxSize > size - at) break;
        const auto typeIs = [&header](const char* type) { return std::memcmp(header + 4, type, 4) == 0; };
        if (typeIs("moov")) movie = true;
        if (typeIs("moof")) {
            fragmentOpen = true;
        } else if (typeIs("mdat") && fragmentOpen) {
            fragmentOpen = false;
            if (movie) whole = std::int64_t(at + boxSize);
        }
        at += boxSize;
    }
    return whole;
}

} // namespace

std::optional<std::int64_t> wholeFragmentsLength(std::span<const std::uint8_t> bytes)
{
    bool failed = false;
    return scan(
        bytes.size(),
        [bytes](std::uint64_t at, std::uint8_t* header, std::size_t want) {
            std::memcpy(header, bytes.data() + at, want);
            return static_cast<long long>(want);
        },
        &failed);
}

std::optional<std::int64_t> cutToWholeFragments(const QString& path)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    std::optional<std::int64_t> kept;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bool failed = false;
        const auto whole = scan(
            std::uint64_t(status.st_size),
            [fd](std::uint64_t at, std::uint8_t* header, std::size_t want) {
                ssize_t got;
                do {
                    got = ::pread(fd, header, want, off_t(at));
                } while (got < 0 && errno == EINTR);
                return static_cast<long long>(got);
            },
            &failed);
        if (whole && !failed &&
            (*whole == status.st_size || (::ftruncate(fd, *whole) == 0 && ::fsync(fd) == 0)))
            kept = whole;
    }
    ::close(fd);
    return kept;
}

} // namespace tulvo
