#pragma once

// How a stored clip becomes clipboard items when it is written back: most clips become one item
// with all their representations; clips holding several files become one item per file, the first
// of which also carries the legacy file-list types. Pure apart from asking the file system whether a
// path names a folder. Stateless; any thread.

#include "core/ClipItem.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tulvo::PasteboardWritePlanner {

// The representations of each item, in item order; never an empty list (an empty clip gives one
// empty group).
std::vector<std::vector<Representation>> itemGroups(const std::vector<Representation>& representations);

// The "public.file-url" data of a path: the encoded file URL, with a trailing slash when the path
// names an existing folder.
QByteArray fileURLData(const QString& path);

// An "NSFilenamesPboardType" representation listing `paths` as an XML property list; nothing for
// an empty list or when a path cannot be written in one.
std::optional<Representation> filenamesPboardRepresentation(const std::vector<QString>& paths);

} // namespace tulvo::PasteboardWritePlanner
