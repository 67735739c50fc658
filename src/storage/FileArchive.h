#pragma once

// Packs several files or folders into one compressed archive (pax, zstd) so a file clip can travel
// as one asset, unpacks such an archive into a folder, and tells beforehand whether a set of files
// is small enough to pack. Knows nothing of clips or the database. No operation fails loudly: a
// failure is an empty result or false.

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tulvo {

class FileArchive {
public:
    FileArchive() = delete;

    // The most bytes the sender packs (its size probe's cap) and so the most an extraction writes.
    static constexpr std::int64_t maxTotalBytes = 2147483648; // 2 GiB

    static constexpr char workFolderPrefix[] = "tulvo-archive-";
    static constexpr char stagingFolderName[] = "stage";
    static constexpr char archiveFileName[] = "archive.aar";
    static constexpr std::int64_t blockSize = 1048576; // 1 MiB
    // The entry fields an archive carries: type, path, link target, device, data, mode, file flags,
    // modification, backup and creation times, extended attributes. No owner, no access time.
    static constexpr char fieldKeySet[] = "TYP,PAT,LNK,DEV,DAT,MOD,FLG,MTM,BTM,CTM,XAT";

    // Packs the items under unique top-level names (their last path components; a repeated name
    // 'a.txt' becomes 'a 2.txt', 'a 3.txt', ...) into "archive.aar" inside a fresh private work
    // folder "tulvo-archive-XXXXXX". Returns the archive's path; the caller removes the work folder
    // (the archive's parent) when done. None for an empty list or on any failure, leaving nothing.
    static std::optional<QString> archive(const QStringList& paths);

    // Unpacks into `destination`, creating it when missing. Refuses, and then returns false,
    // entries with an absolute path or a ".." component, symbolic and hard links that lead outside
    // the destination, devices, fifos and sockets, set-user-id and set-group-id bits, file
    // capabilities, and archives whose entries add up to more than maxTotalBytes. What was unpacked
    // before a failure stays. The archive file itself is left in place.
    static bool extract(const QString& archivePath, const QString& destination);

    // Sum of the sizes of the regular files at the paths, walking into folders (symbolic links and
    // folders themselves count 0). Missing paths add nothing. None as soon as the sum exceeds the
    // cap; a sum equal to the cap is returned.
    static std::optional<std::int64_t> totalSize(const QStringList& paths, std::int64_t cap);

    // The name an item gets in the archive given the names already taken: the name itself, or the
    // name without extension, " <n>" (n = 2, 3, ...) and the extension.
    static QString uniqueName(const QString& name, const QSet<QString>& taken);
};

} // namespace tulvo
