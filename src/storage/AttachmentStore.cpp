#include "AttachmentStore.h"

#include "storage/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

constexpr qsizetype kAttachmentHashLength = 64;
constexpr qsizetype kAttachmentBucketLength = 2;
constexpr qsizetype kAttachmentPathLength = kAttachmentBucketLength + 1 + kAttachmentHashLength;
// Reads of a whole file grow in steps of this size when the file turns out longer than it was.
constexpr qsizetype kAttachmentReadChunk = 64 * 1024;
constexpr mode_t kAttachmentFolderMode = PrivateFiles::kFolderMode; // the user's alone

bool isAttachmentHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

bool isAttachmentHash(QStringView hash)
{
    return hash.size() == kAttachmentHashLength &&
           std::all_of(hash.begin(), hash.end(), isAttachmentHexDigit);
}

StoreFailure attachmentFailure(int code, const char* action, const QString& relativePath)
{
    return StoreFailure::file(code, QStringLiteral("%1 %2").arg(QLatin1String(action), relativePath));
}

StoreFailure invalidAttachmentPath(const QString& relativePath)
{
    return attachmentFailure(EINVAL, "not an attachment path:", relativePath);
}

StoreFailure missingAttachment(const QString& relativePath)
{
    return attachmentFailure(ENOENT, "missing file", relativePath);
}

// Closes the descriptor on every way out; a failing close changes nothing for a reader.
class AttachmentFd {
public:
    explicit AttachmentFd(int fd) : m_fd(fd) {}
    AttachmentFd(const AttachmentFd&) = delete;
    AttachmentFd& operator=(const AttachmentFd&) = delete;
    ~AttachmentFd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

StoreResult<AttachmentFd> openAttachment(const QString& absolutePath, const QString& relativePath)
{
    const int fd = ::open(QFile::encodeName(absolutePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::unexpected(missingAttachment(relativePath));
        return std::unexpected(attachmentFailure(errno, "cannot open", relativePath));
    }
    return StoreResult<AttachmentFd>(std::in_place, fd);
}

// Reads up to `count` bytes at `offset`, fewer only at the end of the file.
StoreResult<QByteArray> readAttachmentAt(int fd, std::int64_t offset, std::int64_t count,
                                         const QString& relativePath)
{
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(count));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled),
                                  static_cast<off_t>(offset + filled));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(attachmentFailure(errno, "cannot read", relativePath));
        }
        if (n == 0) break;
        filled += n;
    }
    bytes.truncate(filled);
    return bytes;
}

bool writeAttachmentBytes(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace

AttachmentStore::AttachmentStore(QString rootDirectory) : m_rootDirectory(std::move(rootDirectory)) {}

StoreResult<std::shared_ptr<AttachmentStore>> AttachmentStore::open(const QString& rootDirectory)
{
    const QString root = QDir::cleanPath(QDir(rootDirectory).absolutePath());
    const std::filesystem::path folder(QFile::encodeName(root).toStdString());
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    // The folder itself is made the user's alone.
    if (!error && ::mkdir(folder.c_str(), kAttachmentFolderMode) != 0 && errno != EEXIST)
        error = std::error_code(errno, std::generic_category());
    if (!error && !std::filesystem::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        return std::unexpected(
            StoreFailure::file(error.value(), QStringLiteral("cannot create attachments folder")));
    return std::shared_ptr<AttachmentStore>(new AttachmentStore(root));
}

QString AttachmentStore::hash(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool AttachmentStore::isRelativePath(QStringView path)
{
    if (path.size() != kAttachmentPathLength || path.at(kAttachmentBucketLength) != u'/') return false;
    const QStringView bucket = path.first(kAttachmentBucketLength);
    const QStringView name = path.sliced(kAttachmentBucketLength + 1);
    return isAttachmentHash(name) && name.startsWith(bucket);
}

QString AttachmentStore::resolved(const QString& relativePath) const
{
    return m_rootDirectory + QLatin1Char('/') + relativePath;
}

StoreResult<QString> AttachmentStore::put(const QByteArray& bytes, const QString& hash)
{
    if (!isAttachmentHash(hash))
        return std::unexpected(attachmentFailure(EINVAL, "not an attachment hash:", hash));
    const QString relativePath = hash.first(kAttachmentBucketLength) + QLatin1Char('/') + hash;
    const QByteArray finalPath = QFile::encodeName(resolved(relativePath));

    struct stat existing {};
    if (::lstat(finalPath.constData(), &existing) == 0) return relativePath;

    const QByteArray bucket = QFile::encodeName(resolved(hash.first(kAttachmentBucketLength)));
    if (::mkdir(bucket.constData(), kAttachmentFolderMode) != 0 && errno != EEXIST) {
        return std::unexpected(attachmentFailure(errno, "cannot create bucket for", relativePath));
    }

    // The temporary name is not hidden, so one left behind by a crash is reclaimed by the next sweep.
    QByteArray temporaryPath = finalPath + ".XXXXXX";
    AttachmentFd fd(::mkostemp(temporaryPath.data(), O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(attachmentFailure(errno, "cannot write", relativePath));

    const auto fail = [&](int code) {
        ::unlink(temporaryPath.constData());
        return std::unexpected(attachmentFailure(code, "cannot write", relativePath));
    };
    // The row that names the file is committed right after: the bytes must be on disk before it.
    if (!writeAttachmentBytes(fd.get(), bytes) || ::fsync(fd.get()) != 0) return fail(errno);
    if (::close(fd.release()) != 0) return fail(errno);
    if (::rename(temporaryPath.constData(), finalPath.constData()) != 0) return fail(errno);
    return relativePath;
}

StoreResult<QByteArray> AttachmentStore::read(const QString& path)
{
    if (!isRelativePath(path)) return std::unexpected(invalidAttachmentPath(path));
    auto fd = openAttachment(resolved(path), path);
    if (!fd) return std::unexpected(fd.error());

    struct stat info {};
    if (::fstat(fd->get(), &info) != 0) return std::unexpected(attachmentFailure(errno, "cannot read", path));
    QByteArray whole;
    std::int64_t offset = 0;
    // Read past the size seen at open, so a file that grew in between still comes back whole.
    for (std::int64_t want = std::max<std::int64_t>(info.st_size, 0) + 1;; want = kAttachmentReadChunk) {
        auto part = readAttachmentAt(fd->get(), offset, want, path);
        if (!part) return std::unexpected(part.error());
        whole.append(*part);
        offset += part->size();
        if (part->size() < want) break;
    }
    return whole;
}

StoreResult<QByteArray> AttachmentStore::readPrefix(const QString& path, std::int64_t maxBytes)
{
    return readRange(path, 0, maxBytes);
}

StoreResult<QByteArray> AttachmentStore::readRange(const QString& path, std::int64_t offset,
                                                   std::int64_t maxBytes)
{
    if (!isRelativePath(path)) return std::unexpected(invalidAttachmentPath(path));
    auto fd = openAttachment(resolved(path), path);
    if (!fd) return std::unexpected(fd.error());
    if (maxBytes <= 0) return QByteArray();

    struct stat info {};
    if (::fstat(fd->get(), &info) != 0) return std::unexpected(attachmentFailure(errno, "cannot read", path));
    const std::int64_t start = std::max<std::int64_t>(offset, 0);
    // Never allocate more than the file can give, however large the count asked for.
    const std::int64_t available = std::max<std::int64_t>(std::int64_t{info.st_size} - start, 0);
    const std::int64_t count = std::min(maxBytes, available);
    if (count == 0) return QByteArray();
    return readAttachmentAt(fd->get(), start, count, path);
}

StoreResult<void> AttachmentStore::release(const QString& path)
{
    if (!isRelativePath(path)) return std::unexpected(invalidAttachmentPath(path));
    // A file already gone, or one that cannot go, is no reason to fail the caller's delete.
    ::unlink(QFile::encodeName(resolved(path)).constData());
    return {};
}

StoreResult<std::int64_t> AttachmentStore::sweepOrphans(const QSet<QString>& keeping)
{
    namespace fs = std::filesystem;
    const std::string root = QFile::encodeName(m_rootDirectory).toStdString();
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    if (error) return std::int64_t{0};

    std::int64_t removed = 0;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const fs::path& item = it->path();
        if (item.filename().native().starts_with('.')) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError)) || statusError) continue;

        const std::string relative = item.lexically_relative(root).generic_string();
        if (relative.empty() || relative.starts_with("..")) continue;
        if (keeping.contains(QFile::decodeName(QByteArray::fromStdString(relative)))) continue;
        std::error_code removeError;
        if (fs::remove(item, removeError) && !removeError) ++removed;
    }
    return removed;
}

} // namespace tulvo
