#pragma once

// A file written under a fresh hidden name beside its destination and renamed over it once complete,
// so an older file at the destination stays whole until the new one replaces it. The temporary file
// is created exclusively (never an existing file or link) and deleted when it is not committed.

#include <QString>

#include <optional>

namespace tulvo {

class TemporaryDestination {
public:
    // Creates the temporary file in the destination's folder; none when that fails (no folder, no
    // permission).
    static std::optional<TemporaryDestination> create(const QString& destination);

    TemporaryDestination(TemporaryDestination&& other) noexcept;
    TemporaryDestination& operator=(TemporaryDestination&&) = delete;
    TemporaryDestination(const TemporaryDestination&) = delete;
    TemporaryDestination& operator=(const TemporaryDestination&) = delete;
    // Deletes the temporary file unless it was committed.
    ~TemporaryDestination();

    // Open for writing (and seeking); owned here, closed by commit() or the destructor.
    int descriptor() const { return m_fd; }
    const QString& temporaryPath() const { return m_temporaryPath; }

    // Flushes the file to disk and renames it over the destination. On failure the temporary file is
    // deleted and the destination left as it was.
    bool commit();

private:
    TemporaryDestination(QString destination, QString temporaryPath, int fd);
    void discard();

    QString m_destination;
    QString m_temporaryPath;
    int m_fd = -1;
    bool m_done = false;
};

} // namespace tulvo
