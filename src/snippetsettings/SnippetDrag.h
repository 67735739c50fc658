#pragma once

// What travels when snippets and snippet folders are dragged in the snippets tab, and the rules of
// the drops: the program's own MIME types (one clip id as decimal UTF-8 text; one folder id as its
// UTF-8 bytes), the reader that turns dropped data back into clip ids, which snippets a drop
// moves, and where a folder dragged over another one lands.
//
// Pure functions; the views call them on the main thread.

#include "core/ClipItem.h"
#include "core/SnippetFolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QMimeData;

namespace tulvo::SnippetDrag {

inline constexpr char kSnippetMimeType[] = "app.tulvo.snippet-id";
inline constexpr char kFolderMimeType[] = "app.tulvo.snippet-folder-id";

// The decimal text of the id: a "-" only when negative, no "+", no leading zeros, no space.
QByteArray encodeSnippetID(std::int64_t id);
// A signed 64-bit decimal: an optional "+" or "-", one or more ASCII digits and nothing else, in
// range. Anything else (spaces, empty text, too large a value, bytes that are not UTF-8 digits) is
// none.
std::optional<std::int64_t> parseSnippetID(QByteArrayView utf8);
// The clip ids of the dropped items, in their order, duplicates kept; an unreadable item is
// skipped. Qt carries one item per drag, so this is at most one id.
std::vector<std::int64_t> snippetIDs(const QMimeData& data);
// A new drag's data for one snippet.
QMimeData* snippetMimeData(std::int64_t id);

QMimeData* folderMimeData(const QString& folderID);
// A folder drag is known by its type alone; which folder moves the column knows itself.
bool isFolderDrag(const QMimeData& data);

// The snippets a drop moves: when any of the dropped ids is selected, the dropped ids and the whole
// selection; otherwise the dropped ids as they are.
std::vector<std::int64_t> idsToMove(const std::vector<std::int64_t>& dropped,
                                    const QSet<std::int64_t>& selection);

// The move that puts the dragged folder on the place of the hovered one (after it when moving
// down, before it when moving up), as (source offset, destination offset) for
// SnippetLibrary::moveSnippetFolders; none when the two are the same folder or either is missing.
std::optional<std::pair<int, int>> folderReorder(const std::vector<SnippetFolder>& folders,
                                                 const QString& dragged, const QString& hovered);

} // namespace tulvo::SnippetDrag
