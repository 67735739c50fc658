#pragma once

// A file that an FFmpeg muxer writes through our own descriptor. The file is created here,
// exclusively: an existing file (or a symbolic link planted at the path) is never opened, truncated
// or followed. A muxer that reads its own output back (MPEG-4's index moved to the front) gets a
// reader over the same descriptor, and no other file. Until it is kept, the file is removed when the
// output goes. Only for sources of a library that links FFmpeg.

#include "media/FFmpegHandles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace tulvo::ffmpeg {

class FileOutput {
public:
    struct CreateFailure {
        // True when the file could not be created (`code` is AVERROR(errno)), false when the muxer
        // could not be made (no such format, no memory).
        bool fileRefused = true;
        int code = 0;
    };

    // Creates `path` with `mode` (the process's umask applies) and the muxer of `format` ("mov",
    // "mp4", "ipod", ...) writing into it.
    static std::expected<std::unique_ptr<FileOutput>, CreateFailure> create(const QString& path,
                                                                            const char* format, mode_t mode);
    // Removes the file unless it was kept.
    ~FileOutput();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    AVFormatContext* context() const { return m_format.get(); }

    // An AAC encoder of planar float sound at `sampleRate` in `channels` channels (their default
    // layout) and `bitrate`, opened for this muxer, and the new stream it writes into (in its time
    // base, 1/`sampleRate`); none when FFmpeg has no AAC encoder or refuses the settings.
    struct AacStream {
        CodecPtr codec;
        AVStream* stream = nullptr;
    };
    std::optional<AacStream> addAacStream(int sampleRate, int channels, int bitrate);
    const QString& path() const { return m_path; }

    // avformat_write_header with the muxer options given; 0 or FFmpeg's error code.
    int writeHeader(AVDictionary** options = nullptr);
    // One packet, interleaved; 0 or FFmpeg's error code.
    int write(AVPacket* packet);
    // Writes the trailer, flushes FFmpeg's buffer and the file's data to the disk, closes the file and
    // keeps it; 0, or FFmpeg's error code after the file was removed.
    int finish();
    // Closes the file as far as it is written and keeps it (a muxer that wrote its trailer itself, or
    // a fragmented movie readable up to its last fragment).
    void keep();
    // Closes and removes the file.
    void discard();

    // The system's text of the last failed write, or empty.
    QString lastError() const;

private:
    FileOutput(int fd, QString path);

    static int writeBytes(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    static int openNested(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                          AVDictionary** options);
    static int closeNested(AVFormatContext* format, AVIOContext* io);
    void close();

    int m_fd = -1;
    QString m_path;
    QByteArray m_url;
    std::int64_t m_position = 0;
    int m_writeErrno = 0;
    bool m_headerWritten = false;
    bool m_done = false;
    // Declared in this order so that the muxer goes before the I/O context it writes through.
    IOContextPtr m_io;
    OutputPtr m_format;
};

} // namespace tulvo::ffmpeg
