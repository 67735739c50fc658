#pragma once

// Which snippets a folder view shows, and how a drag inside such a filtered view becomes a new order
// of all snippets. Pure functions over the snippets' ids and folder ids.

#include "core/ClipItem.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {

// A folder view of the snippets: all of them, those in no (existing) folder, or one folder's.
class SnippetFolderFilter {
public:
    enum class Kind { all, ungrouped, folder };

    static SnippetFolderFilter all() { return SnippetFolderFilter(Kind::all, {}); }
    static SnippetFolderFilter ungrouped() { return SnippetFolderFilter(Kind::ungrouped, {}); }
    static SnippetFolderFilter folder(QString id) { return SnippetFolderFilter(Kind::folder, std::move(id)); }

    Kind kind() const { return m_kind; }
    // The folder's id; empty unless the kind is folder.
    const QString& folderID() const { return m_folderID; }

    bool operator==(const SnippetFolderFilter&) const = default;

private:
    SnippetFolderFilter(Kind kind, QString folderID) : m_kind(kind), m_folderID(std::move(folderID)) {}

    Kind m_kind;
    QString m_folderID;
};

namespace SnippetFolderLayout {

// The snippets of `all` that the filter shows, in the order of `all`. A snippet whose folder is not
// among `known` counts as ungrouped; a filter for a folder not among `known` shows nothing.
std::vector<ClipItem> items(const std::vector<ClipItem>& all, const SnippetFolderFilter& filter,
                            const QSet<QString>& known);

// The ids of all snippets in their new order after moving the rows at `from` in front of the row at
// `to` (or to the end when `to` is the count) of the filtered view; the snippets the view does not
// show keep their places. None when a position is out of range or nothing changes.
std::optional<std::vector<std::int64_t>> reorder(const std::vector<ClipItem>& all,
                                                 const SnippetFolderFilter& group, const QSet<QString>& known,
                                                 const std::set<int>& from, int to);

} // namespace SnippetFolderLayout

// Takes the elements at `from` out and inserts them again, in their order, in front of the element
// that stood at `to`, or at the end when `to` is the count. The positions must be valid.
template <typename T>
std::vector<T> movedElements(const std::vector<T>& list, const std::set<int>& from, int to)
{
    std::vector<T> moved;
    std::vector<T> kept;
    int insertAt = 0;
    for (int position = 0; position < static_cast<int>(list.size()); ++position) {
        if (position == to) insertAt = static_cast<int>(kept.size());
        if (from.contains(position))
            moved.push_back(list[static_cast<std::size_t>(position)]);
        else
            kept.push_back(list[static_cast<std::size_t>(position)]);
    }
    if (to >= static_cast<int>(list.size())) insertAt = static_cast<int>(kept.size());
    kept.insert(kept.begin() + insertAt, moved.begin(), moved.end());
    return kept;
}

} // namespace tulvo

template <> struct std::hash<tulvo::SnippetFolderFilter> {
    std::size_t operator()(const tulvo::SnippetFolderFilter& filter) const noexcept
    {
        const std::size_t position = static_cast<std::size_t>(filter.kind());
        if (filter.kind() != tulvo::SnippetFolderFilter::Kind::folder) return position;
        return position ^ (qHash(filter.folderID()) + 0x9e3779b9U + (position << 6) + (position >> 2));
    }
};
