#pragma once

// A file that FFmpeg writes through our own descriptor. The file is created here, exclusively: an
// existing file (or a symbolic link planted at the path) is never opened, truncated or followed. A
// muxer that reads its own output back (MPEG-4's index moved to the front) gets a reader over the same
// descriptor, and no other file.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

#include <sys/types.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tulvo::moviewriter_detail {

class ExclusiveOutput {
public:
    // Creates `path` with `mode` (the process's umask applies); the error is the system's text.
    static std::expected<std::unique_ptr<ExclusiveOutput>, QString> create(const QString& path, mode_t mode);
    ~ExclusiveOutput();
    ExclusiveOutput(const ExclusiveOutput&) = delete;
    ExclusiveOutput& operator=(const ExclusiveOutput&) = delete;

    // Makes `format` write into this file: its I/O context, its url (for muxers that read their
    // output back) and a nested open that answers only that url. The file must outlive `format`'s use.
    void attach(AVFormatContext* format);
    // Flushes FFmpeg's buffer and the file's data to the disk; false on failure.
    bool sync();
    // Closes the descriptor; the file stays.
    void close();
    // Closes the descriptor and removes the file.
    void remove();

    const QString& path() const { return m_path; }
    // The system's text of the last failed write, or empty.
    QString lastError() const;

private:
    ExclusiveOutput(int fd, QString path);

    static int write(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    static int openNested(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                          AVDictionary** options);
    static int closeNested(AVFormatContext* format, AVIOContext* io);

    struct IOFree {
        void operator()(AVIOContext* io) const;
    };

    int m_fd = -1;
    QString m_path;
    QByteArray m_url;
    std::int64_t m_position = 0;
    int m_writeErrno = 0;
    std::unique_ptr<AVIOContext, IOFree> m_io;
};

// FFmpeg's error code as text.
QString errorText(int code);
// FFmpeg's own messages may name files: they are kept out of the log.
void silenceFFmpegOnce();

} // namespace tulvo::moviewriter_detail
