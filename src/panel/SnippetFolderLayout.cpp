#include "panel/SnippetFolderLayout.h"

#include <algorithm>
#include <unordered_set>

namespace tulvo::SnippetFolderLayout {

namespace {

bool shows(const ClipItem& clip, const SnippetFolderFilter& filter, const QSet<QString>& known)
{
    const bool filed = clip.snippetFolderID && known.contains(*clip.snippetFolderID);
    switch (filter.kind()) {
    case SnippetFolderFilter::Kind::all: return true;
    case SnippetFolderFilter::Kind::ungrouped: return !filed;
    case SnippetFolderFilter::Kind::folder: return filed && *clip.snippetFolderID == filter.folderID();
    }
    return false;
}

} // namespace

std::vector<ClipItem> items(const std::vector<ClipItem>& all, const SnippetFolderFilter& filter,
                            const QSet<QString>& known)
{
    std::vector<ClipItem> shown;
    for (const ClipItem& clip : all)
        if (shows(clip, filter, known)) shown.push_back(clip);
    return shown;
}

std::optional<std::vector<std::int64_t>> reorder(const std::vector<ClipItem>& all,
                                                 const SnippetFolderFilter& group, const QSet<QString>& known,
                                                 const std::set<int>& from, int to)
{
    const std::vector<ClipItem> visible = items(all, group, known);
    const int count = static_cast<int>(visible.size());
    if (std::ranges::any_of(from, [count](int position) { return position < 0 || position >= count; }))
        return std::nullopt;
    if (to < 0 || to > count) return std::nullopt;
    const std::vector<ClipItem> moved = movedElements(visible, from, to);

    std::unordered_set<std::int64_t> visibleIDs;
    for (const ClipItem& clip : visible)
        visibleIDs.insert(clip.id);
    std::vector<std::int64_t> order;
    std::vector<std::int64_t> before;
    std::size_t next = 0;
    for (const ClipItem& clip : all) {
        before.push_back(clip.id);
        // The shown snippets trade places among the slots they hold; the others stay where they are.
        order.push_back(visibleIDs.contains(clip.id) ? moved[next++].id : clip.id);
    }
    if (order == before) return std::nullopt;
    return order;
}

} // namespace tulvo::SnippetFolderLayout
