#include "FileArchive.h"

#include "PrivateTempDir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kArchiveFileMode = 0644;
constexpr mode_t kStagingFolderMode = 0700;
constexpr std::size_t kArchiveCopyBufferSize = 64 * 1024;
constexpr char kFileCapabilityAttribute[] = "security.capability";
// Modes, times, file flags and extended attributes come back; an attribute this process may not
// set is a warning, not a failure. Writing through a symbolic link, or to a path with "..", fails.
constexpr int kArchiveExtractFlags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_FFLAGS |
                                     ARCHIVE_EXTRACT_XATTR | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT;

struct ArchiveDeleter {
    void operator()(struct archive* a) const { archive_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveDeleter>;

struct ArchiveEntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using ArchiveEntryPtr = std::unique_ptr<archive_entry, ArchiveEntryDeleter>;

fs::path toFsPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

bool archiveCallOk(int status)
{
    return status >= ARCHIVE_WARN;
}

std::vector<fs::path> sortedChildren(const fs::path& folder, std::error_code& error)
{
    std::vector<fs::path> children;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        children.push_back(it->path());
    }
    std::sort(children.begin(), children.end());
    return children;
}

// Stages an item by hard links: a folder becomes a new folder whose items are linked one by one, so
// no file's data is copied. Items below the top are taken as they are (links stay links).
bool linkItem(const fs::path& source, const fs::path& target, bool followLink)
{
    struct stat info {};
    const int statResult = followLink ? ::stat(source.c_str(), &info) : ::lstat(source.c_str(), &info);
    if (statResult != 0) return false;
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(target.c_str(), kStagingFolderMode) != 0) return false;
        std::error_code error;
        const std::vector<fs::path> children = sortedChildren(source, error);
        if (error) return false;
        const bool linked = std::all_of(children.begin(), children.end(), [&target](const fs::path& child) {
            return linkItem(child, target / child.filename(), false);
        });
        // The new folder stands for the original: it travels with the original's mode and time,
        // set last so a read-only folder could still be filled.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        return linked && ::chmod(target.c_str(), info.st_mode & 07777) == 0 &&
               ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
    }
    return ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), followLink ? AT_SYMLINK_FOLLOW : 0) ==
           0;
}

bool copyItem(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (error) return false;
    if (fs::is_directory(status)) {
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    } else {
        fs::copy_file(source, target, error);
    }
    return !error;
}

bool stageItem(const fs::path& source, const fs::path& target)
{
    if (linkItem(source, target, true)) return true;
    std::error_code error;
    fs::remove_all(target, error);
    // A top-level link is packed as what it points to, as when linking.
    const fs::path resolved = fs::canonical(source, error);
    return !error && copyItem(resolved, target);
}

bool copyFileData(struct archive* writer, const char* sourcePath)
{
    const int fd = ::open(sourcePath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    std::vector<char> buffer(kArchiveCopyBufferSize);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (archive_write_data(writer, buffer.data(), static_cast<std::size_t>(n)) < 0) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

// Writes one staged item and, for a folder, everything below it, in name order.
bool writeTree(struct archive* writer, struct archive* disk, const fs::path& item,
               const std::string& relative)
{
    ArchiveEntryPtr entry(archive_entry_new());
    if (!entry) return false;
    archive_entry_copy_sourcepath(entry.get(), item.c_str());
    if (!archiveCallOk(archive_read_disk_entry_from_file(disk, entry.get(), -1, nullptr))) return false;

    // Only the fields of the key set travel: no owner, no access time, no inode bookkeeping.
    archive_entry_copy_pathname(entry.get(), relative.c_str());
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    archive_entry_copy_uname(entry.get(), nullptr);
    archive_entry_copy_gname(entry.get(), nullptr);
    archive_entry_unset_atime(entry.get());
    archive_entry_acl_clear(entry.get());
    archive_entry_sparse_clear(entry.get());
    archive_entry_set_nlink(entry.get(), 1);

    const bool isRegular = archive_entry_filetype(entry.get()) == AE_IFREG;
    if (!isRegular) archive_entry_set_size(entry.get(), 0);
    if (!archiveCallOk(archive_write_header(writer, entry.get()))) return false;
    if (isRegular && archive_entry_size(entry.get()) > 0 && !copyFileData(writer, item.c_str())) return false;
    if (!archiveCallOk(archive_write_finish_entry(writer))) return false;

    if (archive_entry_filetype(entry.get()) != AE_IFDIR) return true;
    std::error_code error;
    const std::vector<fs::path> children = sortedChildren(item, error);
    if (error) return false;
    return std::all_of(children.begin(), children.end(), [&](const fs::path& child) {
        return writeTree(writer, disk, child, relative + "/" + child.filename().string());
    });
}

bool writeArchive(const fs::path& stage, const fs::path& archivePath)
{
    const int fd = ::open(archivePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kArchiveFileMode);
    if (fd < 0) return false;

    ArchivePtr writer(archive_write_new());
    ArchivePtr disk(archive_read_disk_new());
    bool ok = writer && disk && archive_write_set_format_pax(writer.get()) == ARCHIVE_OK &&
              archive_write_add_filter_zstd(writer.get()) == ARCHIVE_OK &&
              archive_write_set_bytes_per_block(writer.get(), static_cast<int>(FileArchive::blockSize)) ==
                  ARCHIVE_OK &&
              archive_write_set_bytes_in_last_block(writer.get(), 1) == ARCHIVE_OK &&
              archive_read_disk_set_symlink_physical(disk.get()) == ARCHIVE_OK &&
              archive_read_disk_set_behavior(disk.get(), ARCHIVE_READDISK_NO_ACL |
                                                             ARCHIVE_READDISK_NO_SPARSE) == ARCHIVE_OK &&
              archive_write_open_fd(writer.get(), fd) == ARCHIVE_OK;
    if (ok) {
        std::error_code error;
        const std::vector<fs::path> items = sortedChildren(stage, error);
        ok = !error && std::all_of(items.begin(), items.end(), [&](const fs::path& item) {
            return writeTree(writer.get(), disk.get(), item, item.filename().string());
        });
        ok = archiveCallOk(archive_write_close(writer.get())) && ok;
    }
    writer.reset();
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// The entry's path as components below the destination; none when it is absolute or climbs out.
// "." and empty components are dropped, so the destination itself comes back as an empty list.
std::optional<std::vector<std::string_view>> pathInside(std::string_view path)
{
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string_view>& parts)
{
    std::string result;
    for (const std::string_view part : parts) {
        if (!result.empty()) result += '/';
        result += part;
    }
    return result;
}

// A symbolic link may climb with leading ".." only as far as the destination, through the real
// folders that hold it; a ".." after a name could pass through another link, whose target no
// lexical check can know, so it is refused. Links named further down lead inside by the same rule.
bool symlinkStaysInside(std::string_view target, std::size_t linkDepth)
{
    if (target.empty() || target.front() == '/') return false;
    std::size_t climbs = 0;
    bool descended = false;
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t slash = std::min(target.find('/', start), target.size());
        const std::string_view part = target.substr(start, slash - start);
        if (part == "..") {
            if (descended) return false;
            ++climbs;
        } else if (!part.empty() && part != ".") {
            descended = true;
        }
        start = slash + 1;
    }
    return climbs <= linkDepth;
}

bool grantsPrivileges(archive_entry* entry)
{
    if ((archive_entry_mode(entry) & (S_ISUID | S_ISGID)) != 0) return true;
    archive_entry_xattr_reset(entry);
    const char* name = nullptr;
    const void* value = nullptr;
    std::size_t size = 0;
    while (archive_entry_xattr_next(entry, &name, &value, &size) == ARCHIVE_OK) {
        if (name != nullptr && std::strcmp(name, kFileCapabilityAttribute) == 0) return true;
    }
    return false;
}

// A hard link must name an item already unpacked and reached without symbolic links. A hard link
// to a symbolic link would be a copy of that link at another depth, where its target means
// something else.
bool isLinkFreeItem(const std::string& root, const std::vector<std::string_view>& parts)
{
    std::string path = root;
    for (const std::string_view part : parts) {
        path += '/';
        path += part;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return false;
    }
    return true;
}

enum class EntryCheck { extract, skip, refuse };

// Checks one entry and rewrites its paths to lie below `root` (an absolute, link-free folder).
EntryCheck prepareEntry(archive_entry* entry, const std::string& root)
{
    const char* rawPath = archive_entry_pathname(entry);
    if (rawPath == nullptr) return EntryCheck::refuse;
    const auto parts = pathInside(rawPath);
    if (!parts) return EntryCheck::refuse;

    const char* hardlink = archive_entry_hardlink(entry);
    const mode_t type = archive_entry_filetype(entry);
    const bool allowedType =
        type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK || (hardlink && type == 0);
    if (!allowedType || grantsPrivileges(entry)) return EntryCheck::refuse;

    if (parts->empty()) {
        // The destination itself: it exists already and keeps its own mode.
        return type == AE_IFDIR && !hardlink ? EntryCheck::skip : EntryCheck::refuse;
    }
    if (hardlink != nullptr) {
        const auto linkParts = pathInside(hardlink);
        if (!linkParts || linkParts->empty() || !isLinkFreeItem(root, *linkParts)) return EntryCheck::refuse;
        archive_entry_copy_hardlink(entry, (root + "/" + joined(*linkParts)).c_str());
    } else if (type == AE_IFLNK) {
        const char* target = archive_entry_symlink(entry);
        if (target == nullptr || !symlinkStaysInside(target, parts->size() - 1)) return EntryCheck::refuse;
    }
    archive_entry_copy_pathname(entry, (root + "/" + joined(*parts)).c_str());
    return EntryCheck::extract;
}

bool copyEntryData(struct archive* reader, struct archive* writer)
{
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return true;
        if (!archiveCallOk(status)) return false;
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) return false;
    }
}

} // namespace

QString FileArchive::uniqueName(const QString& name, const QSet<QString>& taken)
{
    if (!taken.contains(name)) return name;
    // An extension is what follows the last dot, unless the dot starts or ends the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString stem = hasExtension ? name.first(dot) : name;
    const QString extension = hasExtension ? name.sliced(dot) : QString();
    for (int number = 2;; ++number) {
        QString candidate = stem + QLatin1Char(' ') + QString::number(number) + extension;
        if (!taken.contains(candidate)) return candidate;
    }
}

std::optional<QString> FileArchive::archive(const QStringList& paths)
{
    if (paths.isEmpty()) return std::nullopt;

    auto work = PrivateTempDir::create(QString::fromLatin1(workFolderPrefix));
    if (!work) return std::nullopt;
    const fs::path workFolder = toFsPath(work->path());
    const fs::path stage = workFolder / stagingFolderName;
    if (::mkdir(stage.c_str(), kStagingFolderMode) != 0) return std::nullopt;

    QSet<QString> taken;
    for (const QString& path : paths) {
        const QString name = uniqueName(QFileInfo(QDir::cleanPath(path)).fileName(), taken);
        taken.insert(name);
        if (name.isEmpty() || !stageItem(toFsPath(path), stage / toFsPath(name))) return std::nullopt;
    }

    const fs::path archivePath = workFolder / archiveFileName;
    if (!writeArchive(stage, archivePath)) return std::nullopt;

    std::error_code ignored;
    fs::remove_all(stage, ignored);
    work->release();
    return QFile::decodeName(QByteArray::fromStdString(archivePath.string()));
}

bool FileArchive::extract(const QString& archivePath, const QString& destination)
{
    std::error_code error;
    const fs::path destinationPath = toFsPath(destination);
    fs::create_directories(destinationPath, error);
    if (error) return false;
    // Entries are written by absolute path below the real destination, so no link in the
    // destination's own path stands between the checks and the writes.
    const fs::path root = fs::canonical(destinationPath, error);
    if (error) return false;

    ArchivePtr reader(archive_read_new());
    ArchivePtr writer(archive_write_disk_new());
    if (!reader || !writer || archive_read_support_filter_zstd(reader.get()) != ARCHIVE_OK ||
        archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
        archive_write_disk_set_options(writer.get(), kArchiveExtractFlags) != ARCHIVE_OK) {
        return false;
    }
    const QByteArray source = QFile::encodeName(archivePath);
    if (archive_read_open_filename(reader.get(), source.constData(), static_cast<std::size_t>(blockSize)) !=
        ARCHIVE_OK) {
        return false;
    }

    std::int64_t total = 0;
    bool ok = true;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (!archiveCallOk(status)) {
            ok = false;
            break;
        }
        const EntryCheck check = prepareEntry(entry, root.string());
        if (check == EntryCheck::refuse) {
            ok = false;
            break;
        }
        if (check == EntryCheck::skip) continue;
        if (archive_entry_size_is_set(entry)) total += std::max<la_int64_t>(archive_entry_size(entry), 0);
        if (total > maxTotalBytes) {
            ok = false;
            break;
        }
        if (!archiveCallOk(archive_write_header(writer.get(), entry)) ||
            !copyEntryData(reader.get(), writer.get()) ||
            !archiveCallOk(archive_write_finish_entry(writer.get()))) {
            ok = false;
            break;
        }
    }
    // Closing applies the folders' deferred modes and times, also after a failure.
    ok = archiveCallOk(archive_write_close(writer.get())) && ok;
    return ok;
}

std::optional<std::int64_t> FileArchive::totalSize(const QStringList& paths, std::int64_t cap)
{
    std::int64_t total = 0;
    for (const QString& path : paths) {
        const fs::path item = toFsPath(path);
        std::error_code error;
        const fs::file_status status = fs::status(item, error);
        if (error || !fs::exists(status)) continue;

        if (fs::is_directory(status)) {
            fs::recursive_directory_iterator it(item, fs::directory_options::skip_permission_denied, error);
            for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
                std::error_code itemError;
                if (fs::is_regular_file(it->symlink_status(itemError)) && !itemError) {
                    const std::uintmax_t size = it->file_size(itemError);
                    if (!itemError) total += static_cast<std::int64_t>(size);
                }
                if (total > cap) return std::nullopt;
            }
            continue;
        }
        struct stat info {};
        if (::stat(item.c_str(), &info) == 0) total += std::int64_t{info.st_size};
        if (total > cap) return std::nullopt;
    }
    return total;
}

} // namespace tulvo
