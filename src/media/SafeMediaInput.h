#pragma once

// How the media readers hand a copied file to FFmpeg: the demuxer reads it through our own
// descriptor, gives up at the caller's deadline (or when the caller cancels), opens no other file and
// probes only as much as the caller allows.

#include "core/RegularFile.h"
#include "media/FFmpegHandles.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace tulvo::media_detail {

struct SafeMediaLimits {
    std::chrono::steady_clock::time_point deadline;
    // How much of the file (bytes), and of its timeline (microseconds), the demuxer may look at to
    // learn its streams, as FFmpeg option values.
    const char* probeBytes = nullptr;
    const char* analyzeMicroseconds = nullptr;
    // Asked before every read and whenever FFmpeg checks for an interrupt; may be null or empty.
    const std::function<bool()>* isCancelled = nullptr;
};

// An opened and probed input. It stays at one address (FFmpeg holds pointers to it); `file` must
// stay open while it lives.
class SafeMediaInput {
public:
    // Opens `file` (whose name `path` only helps to guess the format) and reads its stream
    // information; format() is null when either fails.
    SafeMediaInput(const RegularFile::Descriptor& file, const QString& path, const SafeMediaLimits& limits);
    SafeMediaInput(const SafeMediaInput&) = delete;
    SafeMediaInput& operator=(const SafeMediaInput&) = delete;

    AVFormatContext* format() const { return m_format.get(); }
    bool stopped() const
    {
        return m_limits.isCancelled && *m_limits.isCancelled && (*m_limits.isCancelled)();
    }
    bool expired() const { return std::chrono::steady_clock::now() >= m_limits.deadline; }

private:
    static int read(void* opaque, uint8_t* buffer, int capacity);
    static int64_t seek(void* opaque, int64_t offset, int whence);
    static int interrupted(void* opaque);

    SafeMediaLimits m_limits;
    int m_fd = -1;
    int64_t m_size = 0;
    int64_t m_position = 0;
    // Declared in this order so that the format context is closed before its I/O context is freed.
    ffmpeg::IOContextPtr m_io;
    ffmpeg::InputPtr m_format;
};

} // namespace tulvo::media_detail
